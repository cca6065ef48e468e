// tests/app/options_test.cc
#include "app/base/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace app::base {
namespace {

std::string Trace(const std::vector<std::string>& args) {
  std::string trace;
  for (const std::string& arg : args)
    trace += "[" + arg + "]";
  return trace;
}

// With the program's options: "h", and "help" and "version" (no short form).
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
      {{"--version"}, ""},
      {{"--help", "--version", "-h"}, ""},
      {{"plan.roz", "-h", "x"}, ""},
      {{"-x"}, "Invalid option at position 1: \"x\""},
      {{"-hx"}, "Invalid option at position 1: \"x\""},
      {{"-H"}, "Invalid option at position 1: \"H\""},
      {{"-V"}, "Invalid option at position 1: \"V\""},
      {{"-hV"}, "Invalid option at position 1: \"V\""},
      {{"-v"}, "Invalid option at position 1: \"v\""},
      {{"--HELP"}, "Invalid option at position 1: \"HELP\""},
      {{"--VERSION"}, "Invalid option at position 1: \"VERSION\""},
      {{"--help=1"}, "Option at position 1 does not allow an argument: help"},
      {{"--help="}, "Option at position 1 does not allow an argument: help"},
      {{"--help=a=b"}, "Option at position 1 does not allow an argument: help"},
      {{"--version=1"},
       "Option at position 1 does not allow an argument: version"},
      {{"--version="},
       "Option at position 1 does not allow an argument: version"},
      {{"--"}, "Invalid option at position 1: \"\""},
      {{"--=1"}, "Invalid option at position 1: \"\""},
      {{"-"}, "Invalid option at position 1: \"-\""},
      {{"plan.roz", "-y"}, "Invalid option at position 2: \"y\""},
      {{"-x", "-y"}, "Invalid option at position 1: \"x\""},
      {{"--version", "-x"}, "Invalid option at position 2: \"x\""},
      {{"-h=1"}, "Invalid option at position 1: \"=\""},
      {{"--foo=1"}, "Invalid option at position 1: \"foo\""},
      {{"--he"}, "Invalid option at position 1: \"he\""},
      {{"--helpx"}, "Invalid option at position 1: \"helpx\""},
      {{"--versio"}, "Invalid option at position 1: \"versio\""},
      // The list of long options is split at spaces, not matched whole.
      {{"--help version"}, "Invalid option at position 1: \"help version\""},
      {{"-h-"}, "Invalid option at position 1: \"-\""},
      {{"a", "b", "c", "d", "e", "f", "g", "h", "i", "-z"},
       "Invalid option at position 10: \"z\""},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(Trace(c.args));
    EXPECT_EQ(c.want, CheckOptions(c.args, "h", "help version"));
  }
}

// Help is asked as "h" and "help"; the version, which has no short form, as
// "" and "version": an empty name is named by no argument.
TEST(HasOption, Cases) {
  static const struct {
    std::vector<std::string> args;
    bool help;
    bool version;
  } kCases[] = {
      {{}, false, false},
      {{"-h"}, true, false},
      {{"--help"}, true, false},
      {{"--version"}, false, true},
      {{"plan.roz", "-h"}, true, false},
      {{"-h", "plan.roz"}, true, false},
      {{"plan.roz", "--version", "-h"}, true, true},
      {{"-hh"}, false, false},
      {{"/h"}, false, false},
      {{"h"}, false, false},
      {{"plan.roz"}, false, false},
      {{"-"}, false, false},
      {{"--"}, false, false},
      {{"--=1"}, false, false},
      {{"-H"}, false, false},
      {{"--HELP"}, false, false},
      {{"-h=1"}, false, false},
      // Only the long form is cut at "=", and "-" and "--" both come off
      // (the option check stops these earlier, but the test accepts them).
      {{"--help=1"}, true, false},
      {{"--h"}, true, false},
      {{"-help"}, true, false},
      {{"-version"}, false, true},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(Trace(c.args));
    EXPECT_EQ(c.help, HasOption(c.args, "h", "help"));
    EXPECT_EQ(c.version, HasOption(c.args, "", "version"));
  }
}

}  // namespace
}  // namespace app::base
