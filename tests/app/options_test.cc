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

// A second long option without a short form, as the program checks them.
TEST(CheckOptions, TwoLongOptions) {
  static const struct {
    std::vector<std::string> args;
    const char* want;
  } kCases[] = {
      {{"--version"}, ""},
      {{"--help", "--version", "-h"}, ""},
      {{"plan.roz", "--version"}, ""},
      {{"--version=1"},
       "Option at position 1 does not allow an argument: version"},
      {{"--version="},
       "Option at position 1 does not allow an argument: version"},
      {{"-V"}, "Invalid option at position 1: \"V\""},
      {{"-hV"}, "Invalid option at position 1: \"V\""},
      {{"-v"}, "Invalid option at position 1: \"v\""},
      {{"--VERSION"}, "Invalid option at position 1: \"VERSION\""},
      {{"--versio"}, "Invalid option at position 1: \"versio\""},
      {{"--help version"}, "Invalid option at position 1: \"help version\""},
      {{"--version", "-x"}, "Invalid option at position 2: \"x\""},
  };
  for (const auto& c : kCases) {
    std::string trace;
    for (const std::string& arg : c.args)
      trace += "[" + arg + "]";
    SCOPED_TRACE(trace);
    EXPECT_EQ(c.want, CheckOptions(c.args, "h", "help version"));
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

// An option without a short form is asked with an empty short name, which
// no argument names.
TEST(HasOption, NoShortForm) {
  static const struct {
    std::vector<std::string> args;
    bool want;
  } kCases[] = {
      {{"--version"}, true}, {{"plan.roz", "--version", "-h"}, true},
      {{"-h"}, false},       {{"--help"}, false},
      {{"-version"}, true},  // stopped earlier by the option check
      {{"--"}, false},       {{"--=1"}, false},
      {{"plan.roz"}, false},
  };
  for (const auto& c : kCases) {
    std::string trace;
    for (const std::string& arg : c.args)
      trace += "[" + arg + "]";
    SCOPED_TRACE(trace);
    EXPECT_EQ(c.want, HasOption(c.args, "", "version"));
  }
}

}  // namespace
}  // namespace app::base
