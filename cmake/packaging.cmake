# What `cmake --install` lays out, and the packages CPack makes of it: a
# Debian package from the native release build, a zip from the Windows
# build. Both take their version from the project.
include(GNUInstallDirs)

# Installing and packaging take the program as built, and never build the
# tests on the way: build first, then install or package.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

if(WIN32)
  # One folder to unzip anywhere, made for the people who use the program:
  # the program, its guide in Polish (CZYTAJ.txt) and in English
  # (README.txt), the licences, what each version changed for them in
  # English (CHANGELOG.txt) and in Polish (ZMIANY.txt), and the example
  # timetable. They read the texts in Notepad, so every text has CR LF line
  # ends and, when it holds more than ASCII, the UTF-8 byte order mark. The
  # guides and the changelogs are kept in windows/ in that form; the
  # licences are converted from the repository's own as they are installed.
  install(TARGETS mirtalon RUNTIME DESTINATION .)
  install(FILES windows/CZYTAJ.txt windows/README.txt windows/CHANGELOG.txt
    windows/ZMIANY.txt examples/przyklad.roz
    DESTINATION .)
  set(sources LICENSE THIRD-PARTY-NOTICES.txt)
  set(names LICENSE.txt THIRD-PARTY-NOTICES.txt)
  foreach(source name IN ZIP_LISTS sources names)
    set(converted ${PROJECT_BINARY_DIR}/windows/${name})
    install(CODE "execute_process(COMMAND \"${Python3_EXECUTABLE}\"
      \"${PROJECT_SOURCE_DIR}/windows/windows_text.py\"
      \"${PROJECT_SOURCE_DIR}/${source}\" \"${converted}\"
      COMMAND_ERROR_IS_FATAL ANY)")
    install(FILES ${converted} DESTINATION .)
  endforeach()
  # The page for the browser, as the web preset's target "page" builds it,
  # where the project has that preset: build the page before making the
  # zip, with the command README.md gives.
  set(MIRTALON_PAGE ${PROJECT_SOURCE_DIR}/build/web/mirtalon.html CACHE
    FILEPATH "The page for the browser that the zip holds")
  file(READ CMakePresets.json presets)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
    CMakePresets.json)
  string(JSON count LENGTH "${presets}" configurePresets)
  math(EXPR last "${count} - 1")
  foreach(i RANGE ${last})
    string(JSON name GET "${presets}" configurePresets ${i} name)
    if(name STREQUAL "web")
      install(CODE "if(NOT EXISTS [[${MIRTALON_PAGE}]])
        message(FATAL_ERROR [[The zip holds the page for the browser: ]]
          [[build it first (Debian packages emscripten and node-acorn): ]]
          [[cmake --preset web && cmake --build --preset web -j2 --target page]])
      endif()")
      install(FILES ${MIRTALON_PAGE} DESTINATION . RENAME mirtalon.html)
    endif()
  endforeach()
else()
  install(TARGETS mirtalon RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  # The manual page, README and the changelog are installed compressed,
  # below; the changelog only in Debian's format (changelog.gz), which
  # holds the whole of CHANGELOG.md.
  install(FILES ${MIRTALON_GENERATED_DIR}/copyright
    DESTINATION ${CMAKE_INSTALL_DOCDIR})
  install(FILES examples/przyklad.roz
    DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
endif()

set(MIRTALON_MAINTAINER "mirtalon maintainers <mirtalon@example.org>"
  CACHE STRING "Maintainer named in the packages")

if(NOT WIN32)
  # The licence in Debian's machine-readable copyright format: LICENSE's
  # text under "License: Expat", each line indented, blank lines as ".".
  file(READ LICENSE licence)
  string(REGEX MATCH "\nCopyright \\(c\\) ([^\n]*)\n\n(.*)$" found
    "${licence}")
  if(NOT found)
    message(FATAL_ERROR "LICENSE has no \"Copyright (c)\" line")
  endif()
  set(licence_holder "${CMAKE_MATCH_1}")
  string(STRIP "${CMAKE_MATCH_2}" licence_text)
  string(REPLACE "\n\n" "\n.\n" licence_text "${licence_text}")
  string(REPLACE "\n" "\n " licence_text "${licence_text}")
  file(WRITE ${MIRTALON_GENERATED_DIR}/copyright
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: ${PROJECT_NAME}

Files: *
Copyright: ${licence_holder}
License: Expat
 ${licence_text}
")

  # Run by cmake --install and by cpack after the files above: the manual
  # page (naming the folders of the prefix installed to), README and the
  # changelog in Debian's format, compressed, and the program stripped of
  # what Debian strips too.
  find_program(MIRTALON_PYTHON NAMES python3)
  install(CODE "
    set(MIRTALON_SOURCE_DIR [[${PROJECT_SOURCE_DIR}]])
    set(MIRTALON_BINARY_DIR [[${PROJECT_BINARY_DIR}]])
    set(MIRTALON_PYTHON [[${MIRTALON_PYTHON}]])
    set(MIRTALON_VERSION [[${PROJECT_VERSION}]])
    set(MIRTALON_MAINTAINER [[${MIRTALON_MAINTAINER}]])
    set(MIRTALON_STRIP [[${CMAKE_STRIP}]])
    set(MIRTALON_BINDIR [[${CMAKE_INSTALL_BINDIR}]])
    set(MIRTALON_MANDIR [[${CMAKE_INSTALL_MANDIR}]])
    set(MIRTALON_DOCDIR [[${CMAKE_INSTALL_DOCDIR}]])
    include([[${PROJECT_SOURCE_DIR}/cmake/install_debian_docs.cmake]])")
endif()

set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VENDOR ${PROJECT_NAME})
set(CPACK_PACKAGE_CONTACT ${MIRTALON_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY ${PROJECT_DESCRIPTION})
# One paragraph, in lines short enough for the package tools; its first
# sentence is README.md's on what a ROZ file holds.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "A ROZ file holds the timetable of one railway post (a station or other"
  "operating point): the trains that pass it, each with its number,"
  "category and carrier, its first and last station, the stations before"
  "and after the post with their times, and its times at the post."
  "mirtalon reads such a file, in Windows-1250, UTF-8 or UTF-16, and writes"
  "the same timetable beside it as an SRJ file in UTF-8: a record for every"
  "train followed by its stops at the station before the post, the post and"
  "the station after it. Several files can be converted in one run; an"
  "existing SRJ file is replaced only by a complete new one.")
# The Windows program is linked stripped already.
if(NOT WIN32)
  set(CPACK_STRIP_FILES ON)
endif()
set(CPACK_VERBATIM_VARIABLES ON)
# The same package from the same commit, whoever builds it and wherever:
# every file dated by SOURCE_DATE_EPOCH (cmake/source_date.cmake), every
# directory 0755 whatever the umask.
configure_file(cmake/cpack_project_config.cmake.in
  ${PROJECT_BINARY_DIR}/cpack_project_config.cmake @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_BINARY_DIR}/cpack_project_config.cmake)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE
  GROUP_READ GROUP_EXECUTE
  WORLD_READ WORLD_EXECUTE)
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/cpack_staging_modes.cmake)

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME ${PROJECT_NAME}-${PROJECT_VERSION}-win64)
else()
  set(CPACK_GENERATOR DEB)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION utils)
  # dpkg-shlibdeps names the libraries the program is linked to.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  # The package is the same file whatever the umask of the cpack run.
  set(CPACK_POST_BUILD_SCRIPTS
    ${PROJECT_SOURCE_DIR}/cmake/cpack_deb_members.cmake)
endif()

include(CPack)
