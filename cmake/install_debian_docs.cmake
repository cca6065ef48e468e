# Run when installing on Linux (cmake --install, and cpack for the Debian
# package): installs the manual page and the changelog in Debian's format,
# both compressed, and strips the program of the sections no one needs at
# run time. Expects MIRTALON_SOURCE_DIR, MIRTALON_BINARY_DIR,
# MIRTALON_RELEASE_EPOCH, MIRTALON_MANUAL_PAGE, MIRTALON_PYTHON,
# MIRTALON_VERSION, MIRTALON_MAINTAINER, MIRTALON_STRIP and the install
# directories relative to the prefix.
include("${MIRTALON_SOURCE_DIR}/cmake/source_date.cmake")
set(made "${MIRTALON_BINARY_DIR}/generated/install")
file(MAKE_DIRECTORY "${made}")

# Compressed with gzip -9n: the best compression, and no name or time in
# the header.
execute_process(
  COMMAND gzip -9n -c "${MIRTALON_MANUAL_PAGE}"
  OUTPUT_FILE "${made}/mirtalon.1.gz"
  COMMAND_ERROR_IS_FATAL ANY)

if(NOT MIRTALON_PYTHON)
  message(FATAL_ERROR "python3 is needed to write the changelog")
endif()
execute_process(
  COMMAND "${MIRTALON_PYTHON}"
    "${MIRTALON_SOURCE_DIR}/tools/debian_changelog.py"
    "${MIRTALON_SOURCE_DIR}/CHANGELOG.md" mirtalon "${MIRTALON_VERSION}"
    "${MIRTALON_MAINTAINER}" "$ENV{SOURCE_DATE_EPOCH}"
  COMMAND gzip -9n
  OUTPUT_FILE "${made}/changelog.gz"
  COMMAND_ERROR_IS_FATAL ANY)

# As install(FILES) does: the modes set whatever the umask, and new
# directories made with the default directory permissions.
file(INSTALL "${made}/mirtalon.1.gz"
  DESTINATION "${CMAKE_INSTALL_PREFIX}/${MIRTALON_MANDIR}/man1"
  PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
file(INSTALL "${made}/changelog.gz"
  DESTINATION "${CMAKE_INSTALL_PREFIX}/${MIRTALON_DOCDIR}"
  PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)

# What Debian's own packages are stripped of too: the compilers' names and
# versions (.comment) and the .note section.
if(CMAKE_INSTALL_DO_STRIP AND MIRTALON_STRIP)
  execute_process(
    COMMAND "${MIRTALON_STRIP}" --remove-section=.comment
      --remove-section=.note
      "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${MIRTALON_BINDIR}/mirtalon"
    COMMAND_ERROR_IS_FATAL ANY)
endif()
