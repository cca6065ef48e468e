// tests/app/options_test.cc
#include "app/base/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace app::base {
namespace {

TEST(CheckOptions, Cases) {
  static const struct {
    std::vector<std::string> args;
    const char* want;
  } kCases[] = {
      {{}, ""},
      {{"plan.roz"}, ""},
      {{""}, ""},
      {{"/h"}, ""},
      {{"-h"}, ""},
      {{"-hh"}, ""},
      {{"--help"}, ""},
      {{"plan.roz", "-h", "x"}, ""},
      {{"-x"}, "Invalid option at position 1: \"x\""},
      {{"-hx"}, "Invalid option at position 1: \"x\""},
      {{"-H"}, "Invalid option at position 1: \"H\""},
      {{"--HELP"}, "Invalid option at position 1: \"HELP\""},
      {{"--help=1"}, "Option at position 1 does not allow an argument: help"},
      {{"--help="}, "Option at position 1 does not allow an argument: help"},
      {{"--help=a=b"}, "Option at position 1 does not allow an argument: help"},
      {{"--"}, "Invalid option at position 1: \"\""},
      {{"--=1"}, "Invalid option at position 1: \"\""},
      {{"-"}, "Invalid option at position 1: \"-\""},
      {{"plan.roz", "-y"}, "Invalid option at position 2: \"y\""},
      {{"-x", "-y"}, "Invalid option at position 1: \"x\""},
      {{"-h=1"}, "Invalid option at position 1: \"=\""},
      {{"--foo=1"}, "Invalid option at position 1: \"foo\""},
      {{"--he"}, "Invalid option at position 1: \"he\""},
      {{"--helpx"}, "Invalid option at position 1: \"helpx\""},
      {{"-h-"}, "Invalid option at position 1: \"-\""},
      {{"a", "b", "c", "d", "e", "f", "g", "h", "i", "-z"},
       "Invalid option at position 10: \"z\""},
  };
  for (const auto& c : kCases) {
    std::string trace;
    for (const std::string& arg : c.args)
      trace += "[" + arg + "]";
    SCOPED_TRACE(trace);
    EXPECT_EQ(c.want, CheckOptions(c.args, "h", "help"));
  }
}

TEST(HasOption, Cases) {
  static const struct {
    std::vector<std::string> args;
    bool want;
  } kCases[] = {
      {{}, false},
      {{"-h"}, true},
      {{"--help"}, true},
      {{"plan.roz", "-h"}, true},
      {{"-h", "plan.roz"}, true},
      {{"-hh"}, false},
      {{"/h"}, false},
      {{"h"}, false},
      {{"-"}, false},
      {{"--"}, false},
      {{"-H"}, false},
      {{"--HELP"}, false},
      {{"-h=1"}, false},
      // Only the long form is cut at "=" (the option check stops this one
      // earlier, but the test itself accepts it).
      {{"--help=1"}, true},
      {{"--h"}, true},
      {{"-help"}, true},
  };
  for (const auto& c : kCases) {
    std::string trace;
    for (const std::string& arg : c.args)
      trace += "[" + arg + "]";
    SCOPED_TRACE(trace);
    EXPECT_EQ(c.want, HasOption(c.args, "h", "help"));
  }
}

}  // namespace
}  // namespace app::base
