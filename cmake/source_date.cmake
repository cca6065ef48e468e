# Sets the environment's SOURCE_DATE_EPOCH, unless it is set already, to the
# date of the last commit of MIRTALON_SOURCE_DIR, or to
# MIRTALON_RELEASE_EPOCH where there is no git history (a copy of the
# sources without .git). CPack dates every file of a package by it, so that
# two builds of one commit give the same packages byte for byte. (The Debian
# changelog's entries are dated by CHANGELOG.md, each by its release.)
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  set(mirtalon_epoch "")
  if(EXISTS "${MIRTALON_SOURCE_DIR}/.git")
    execute_process(
      COMMAND git log -1 --format=%ct
      WORKING_DIRECTORY "${MIRTALON_SOURCE_DIR}"
      OUTPUT_VARIABLE mirtalon_epoch
      OUTPUT_STRIP_TRAILING_WHITESPACE
      RESULT_VARIABLE mirtalon_git_result
      ERROR_QUIET)
    if(NOT mirtalon_git_result EQUAL 0)
      set(mirtalon_epoch "")
    endif()
  endif()
  if(NOT mirtalon_epoch MATCHES "^[0-9]+$")
    set(mirtalon_epoch "${MIRTALON_RELEASE_EPOCH}")
  endif()
  set(ENV{SOURCE_DATE_EPOCH} "${mirtalon_epoch}")
endif()
