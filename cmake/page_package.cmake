# The page as it is handed out beside the Debian package and the Windows
# zip: build/packages/mirtalon-VERSION.html, the page built by the target
# "page" under the release's name.
#
#   cmake --build --preset web -j2 --target page_package
set(MIRTALON_PACKAGE_DIR ${PROJECT_SOURCE_DIR}/build/packages CACHE PATH
  "The folder the packages are made in")
set(released ${MIRTALON_PACKAGE_DIR}/${PROJECT_NAME}-${PROJECT_VERSION}.html)
add_custom_target(page_package
  COMMAND ${CMAKE_COMMAND} -E make_directory ${MIRTALON_PACKAGE_DIR}
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_BINARY_DIR}/mirtalon.html
    ${released}
  COMMENT "Copying the page to ${released}"
  VERBATIM)
add_dependencies(page_package page)
