# Run by cpack after it has made the packages: the members of the Debian
# package get the modes dpkg-deb gives them, whatever the umask of the run
# (tools/deb_member_modes.py says why). MIRTALON_SOURCE_DIR and
# MIRTALON_PYTHON come from the project's CPack configuration.
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(package MATCHES "\\.deb$")
    execute_process(
      COMMAND "${MIRTALON_PYTHON}"
        "${MIRTALON_SOURCE_DIR}/tools/deb_member_modes.py" "${package}"
      COMMAND_ERROR_IS_FATAL ANY)
  endif()
endforeach()
