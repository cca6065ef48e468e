# Run when installing on Linux (cmake --install, and cpack for the Debian
# package): installs the manual page, README and the changelog in Debian's
# format, all compressed, and strips the program of the sections no one
# needs at run time. Expects MIRTALON_SOURCE_DIR, MIRTALON_BINARY_DIR,
# MIRTALON_PYTHON, MIRTALON_VERSION, MIRTALON_MAINTAINER, MIRTALON_STRIP and
# the install directories relative to the prefix.
set(made "${MIRTALON_BINARY_DIR}/generated/install")
file(MAKE_DIRECTORY "${made}")

# The manual page names the folders of the prefix installed to, as the
# installed system sees them: the one given to cmake --install (--prefix,
# or the configured one), /usr for the Debian package (cpack installs it
# there below DESTDIR).
function(mirtalon_installed_path out dir)
  if(IS_ABSOLUTE "${dir}")
    set(path "${dir}")
  else()
    set(path "${CMAKE_INSTALL_PREFIX}/${dir}")
  endif()
  cmake_path(ABSOLUTE_PATH path NORMALIZE)
  string(REGEX REPLACE "(.)/$" "\\1" path "${path}")
  # In roff, a backslash begins an escape, a plain - may be printed as a
  # hyphen, which a shell would not take, and the page quotes the paths.
  string(REPLACE "\\" "\\e" path "${path}")
  string(REPLACE "-" "\\-" path "${path}")
  string(REPLACE "\"" "\\(dq" path "${path}")
  set(${out} "${path}" PARENT_SCOPE)
endfunction()
mirtalon_installed_path(MIRTALON_BIN_PATH "${MIRTALON_BINDIR}")
mirtalon_installed_path(MIRTALON_DOC_PATH "${MIRTALON_DOCDIR}")
set(PROJECT_VERSION "${MIRTALON_VERSION}")
configure_file("${MIRTALON_SOURCE_DIR}/doc/mirtalon.1.in" "${made}/mirtalon.1"
  @ONLY)

# Compressed with gzip -9n: the best compression, and no name or time in
# the header.
execute_process(
  COMMAND gzip -9n -c "${made}/mirtalon.1"
  OUTPUT_FILE "${made}/mirtalon.1.gz"
  COMMAND_ERROR_IS_FATAL ANY)
execute_process(
  COMMAND gzip -9n -c "${MIRTALON_SOURCE_DIR}/README.md"
  OUTPUT_FILE "${made}/README.md.gz"
  COMMAND_ERROR_IS_FATAL ANY)

if(NOT MIRTALON_PYTHON)
  message(FATAL_ERROR "python3 is needed to write the changelog")
endif()
execute_process(
  COMMAND "${MIRTALON_PYTHON}"
    "${MIRTALON_SOURCE_DIR}/tools/debian_changelog.py"
    "${MIRTALON_SOURCE_DIR}/CHANGELOG.md" mirtalon "${MIRTALON_VERSION}"
    "${MIRTALON_MAINTAINER}"
  COMMAND gzip -9n
  OUTPUT_FILE "${made}/changelog.gz"
  COMMAND_ERROR_IS_FATAL ANY)

# As install(FILES) does: the modes set whatever the umask, and new
# directories made with the default directory permissions.
file(INSTALL "${made}/mirtalon.1.gz"
  DESTINATION "${CMAKE_INSTALL_PREFIX}/${MIRTALON_MANDIR}/man1"
  PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
file(INSTALL "${made}/changelog.gz" "${made}/README.md.gz"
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
