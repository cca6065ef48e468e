# Run when installing on Linux (cmake --install, and cpack for the Debian
# package): writes the compressed manual page and the changelog in Debian's
# format, and strips the program of the sections no one needs at run time.
# Expects MIRTALON_SOURCE_DIR, MIRTALON_RELEASE_EPOCH, MIRTALON_MANUAL_PAGE,
# MIRTALON_PYTHON, MIRTALON_VERSION, MIRTALON_MAINTAINER, MIRTALON_STRIP and
# the install directories relative to the prefix.
set(prefix "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
include("${MIRTALON_SOURCE_DIR}/cmake/source_date.cmake")

# Compressed with gzip -9n: the best compression, and no name or time in
# the header.
set(page "${prefix}/${MIRTALON_MANDIR}/man1/mirtalon.1.gz")
file(MAKE_DIRECTORY "${prefix}/${MIRTALON_MANDIR}/man1")
message(STATUS "Installing: ${page}")
execute_process(
  COMMAND gzip -9n -c "${MIRTALON_MANUAL_PAGE}"
  OUTPUT_FILE "${page}"
  COMMAND_ERROR_IS_FATAL ANY)

if(NOT MIRTALON_PYTHON)
  message(FATAL_ERROR "python3 is needed to write the changelog")
endif()
set(changelog "${prefix}/${MIRTALON_DOCDIR}/changelog.gz")
file(MAKE_DIRECTORY "${prefix}/${MIRTALON_DOCDIR}")
message(STATUS "Installing: ${changelog}")
execute_process(
  COMMAND "${MIRTALON_PYTHON}"
    "${MIRTALON_SOURCE_DIR}/tools/debian_changelog.py"
    "${MIRTALON_SOURCE_DIR}/CHANGELOG.md" mirtalon "${MIRTALON_VERSION}"
    "${MIRTALON_MAINTAINER}"
    "$ENV{SOURCE_DATE_EPOCH}"
  COMMAND gzip -9n
  OUTPUT_FILE "${changelog}"
  COMMAND_ERROR_IS_FATAL ANY)

# What Debian's own packages are stripped of too: the compilers' names and
# versions (.comment) and the .note section.
if(CMAKE_INSTALL_DO_STRIP AND MIRTALON_STRIP)
  execute_process(
    COMMAND "${MIRTALON_STRIP}" --remove-section=.comment
      --remove-section=.note "${prefix}/${MIRTALON_BINDIR}/mirtalon"
    COMMAND_ERROR_IS_FATAL ANY)
endif()
