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
  # (README.txt), the licences, the changelog and the example timetable.
  # They read the texts in Notepad, so every text has CR LF line ends and,
  # when it holds more than ASCII, the UTF-8 byte order mark. The guides are
  # kept in windows/ in that form; the other texts are converted from the
  # repository's own as they are installed.
  install(TARGETS mirtalon RUNTIME DESTINATION .)
  install(FILES windows/CZYTAJ.txt windows/README.txt examples/przyklad.roz
    DESTINATION .)
  set(sources LICENSE THIRD-PARTY-NOTICES.txt CHANGELOG.md)
  set(names LICENSE.txt THIRD-PARTY-NOTICES.txt CHANGELOG.txt)
  foreach(source name IN ZIP_LISTS sources names)
    set(converted ${PROJECT_BINARY_DIR}/windows/${name})
    install(CODE "execute_process(COMMAND \"${Python3_EXECUTABLE}\"
      \"${PROJECT_SOURCE_DIR}/windows/windows_text.py\"
      \"${PROJECT_SOURCE_DIR}/${source}\" \"${converted}\"
      COMMAND_ERROR_IS_FATAL ANY)")
    install(FILES ${converted} DESTINATION .)
  endforeach()
else()
  configure_file(doc/mirtalon.1.in ${MIRTALON_GENERATED_DIR}/mirtalon.1 @ONLY)
  install(TARGETS mirtalon RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${MIRTALON_GENERATED_DIR}/mirtalon.1
    DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES README.md CHANGELOG.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
  install(FILES examples/przyklad.roz
    DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
endif()

set(MIRTALON_MAINTAINER "mirtalon maintainers <mirtalon@example.org>"
  CACHE STRING "Maintainer named in the packages")

set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VENDOR ${PROJECT_NAME})
set(CPACK_PACKAGE_CONTACT ${MIRTALON_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY ${PROJECT_DESCRIPTION})
# One paragraph, in lines short enough for the package tools.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "mirtalon reads the timetable of one railway post (a station or other"
  "operating point) from a ROZ file, in Windows-1250, UTF-8 or UTF-16, and"
  "writes the same timetable beside it as an SRJ file in UTF-8. Several"
  "files can be converted in one run; an existing SRJ file is replaced only"
  "by a complete new one.")
set(CPACK_STRIP_FILES ON)
set(CPACK_VERBATIM_VARIABLES ON)

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME ${PROJECT_NAME}-${PROJECT_VERSION}-win64)
else()
  set(CPACK_GENERATOR DEB)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION utils)
  # The program is linked statically; dpkg-shlibdeps says what it needs.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
endif()

include(CPack)
