# tests/embed_fixtures.cmake: writes OUTPUT, a C++ source whose
# tests::Fixture gives the bytes of each of FILES (paths separated by commas)
# under its file name. The core's tests take their fixtures from it, so that
# they need no file system where they run.
string(REPLACE "," ";" paths "${FILES}")
set(entries "")
foreach(path IN LISTS paths)
  get_filename_component(name "${path}" NAME)
  file(READ "${path}" hex HEX)
  string(LENGTH "${hex}" hex_length)
  math(EXPR size "${hex_length} / 2")
  string(REGEX REPLACE "(..)" "\\\\x\\1" escaped "${hex}")
  string(APPEND entries
    "      {\"${name}\",\n       std::string_view(\"${escaped}\", ${size})},\n")
endforeach()
file(WRITE "${OUTPUT}" "// Written by tests/embed_fixtures.cmake.
#include \"tests/fixtures.h\"

#include <stdexcept>

namespace tests {

std::string Fixture(std::string_view name) {
  static constexpr struct {
    std::string_view name;
    std::string_view bytes;
  } kFixtures[] = {
${entries}  };
  for (const auto& fixture : kFixtures) {
    if (fixture.name == name)
      return std::string(fixture.bytes);
  }
  throw std::invalid_argument(\"no fixture \" + std::string(name));
}

}  // namespace tests
")
