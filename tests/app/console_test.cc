// tests/app/console_test.cc
#include "app/base/console.h"

#include <gtest/gtest.h>

namespace app::base {
namespace {

// Only a console that holds this process alone was opened for it.
TEST(IsOwnConsoleWindow, ProcessCounts) {
  static const struct {
    unsigned long count;
    bool want;
  } kCases[] = {
      {0, false},  // no console, or the count is unknown
      {1, true},
      {2, false},  // started from a console window or a script
      {3, false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.count);
    EXPECT_EQ(c.want, IsOwnConsoleWindow(c.count));
  }
}

}  // namespace
}  // namespace app::base
