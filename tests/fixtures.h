// tests/fixtures.h: the fixture files of the core's tests, built into the
// test program (tests/embed_fixtures.cmake).
#ifndef TESTS_FIXTURES_H_
#define TESTS_FIXTURES_H_

#include <string>
#include <string_view>

namespace tests {

/// The bytes of the fixture file \a name (tests/data/NAME or
/// examples/NAME). Throws std::invalid_argument for a name it does not hold.
std::string Fixture(std::string_view name);

}  // namespace tests

#endif  // TESTS_FIXTURES_H_
