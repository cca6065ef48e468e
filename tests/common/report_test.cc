// tests/common/report_test.cc
#include "common/report.h"

#include <gtest/gtest.h>

#include <string>

namespace common {
namespace {

// The first "Exception" in each result is fixed text and the second is the kind, as the
// EStringListError case shows. An empty message still gets its closing ".".
TEST(ComposeReport, Cases) {
  static const struct {
    const char* kind;
    std::string message;
    std::string want;
  } kCases[] = {
      {"Exception", "Invalid option at position 1: \"x\"",
       "Exception at 00000000: Exception:\nInvalid option at position 1: "
       "\"x\"."},
      {"EStringListError", "List index (46) out of bounds",
       "Exception at 00000000: EStringListError:\nList index (46) out of "
       "bounds."},
      // A message that ends with "." gets no second one.
      {"EInOutError", "Disk gone.",
       "Exception at 00000000: EInOutError:\nDisk gone."},
      {"Exception", "", "Exception at 00000000: Exception:\n."},
      // Nothing is cut, however long the text.
      {"EFOpenError", std::string(300, 'a'),
       "Exception at 00000000: EFOpenError:\n" + std::string(300, 'a') + "."},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.message);
    EXPECT_EQ(c.want, ComposeReport(c.kind, c.message));
  }
}

// The number appears as given, with no shift between counting from 0 and from 1.
TEST(InputLineNote, Text) {
  EXPECT_EQ("Input line 1.", InputLineNote(1));
  EXPECT_EQ("Input line 600.", InputLineNote(600));
}

TEST(UnhandledNotice, StartsAndEnds) {
  const std::string notice = UnhandledNotice("EInOutError", "gone");
  // A search backwards from position 0 can match only at the start, so any other beginning gives
  // npos.
  EXPECT_EQ(0u,
            notice.rfind("An unhandled exception occurred at $00000000:", 0));
  // Needs a notice of two characters or more; with fewer the subtraction wraps and substr throws.
  EXPECT_EQ("\r\n", notice.substr(notice.size() - 2));
}

}  // namespace
}  // namespace common
