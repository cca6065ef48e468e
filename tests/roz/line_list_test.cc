/*
 * Checks the list that splits a text into lines and joins them again. SetText replaces what the
 * list held, Line gives one line or throws for an index past the last, and Join writes CR LF after
 * each line, whatever break the text had. The later tests cover the round trip through Join and
 * the lifetime of the text behind copied and moved lists.
 */
#include "roz/line_list.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/error.h"
#include "tests/roz/lines.h"

namespace {

using roz::Lines;

// Gives the error's kind and message as one string to compare, or "no error" when Line returns.
// Exceptions other than AppError pass through and fail the test.
std::string ErrorOf(const roz::LineList& list, size_t index) {
  try {
    list.Line(index);
  } catch (const common::AppError& e) {
    return e.kind() + ": " + e.what();
  }
  return "no error";
}

using Strings = std::vector<std::string>;

// CR LF is one break, but LF CR is two, so "a\n\rb" has an empty line in the middle. A break at
// the end opens no further line: "a\r\n" is one line, "a\r\n\r\n" two.
TEST(LineList, SetTextLineRule) {
  static const struct {
    std::string_view text;
    Strings want;
  } kCases[] = {
      {"", {}},
      {"a\r\nb", {"a", "b"}},
      {"a\nb", {"a", "b"}},
      {"a\rb", {"a", "b"}},
      {"a\n\rb", {"a", "", "b"}},
      {"a\r\r\nb", {"a", "", "b"}},
      {"a\r\n", {"a"}},
      {"a\r\n\r\n", {"a", ""}},
      {"a", {"a"}},
      {"\r\n", {""}},
      {"\n\n", {"", ""}},
      {"\r", {""}},
      {std::string_view("a\0b\r\n\0", 6), {std::string("a\0b", 3), {'\0'}}},
      // Breaks on both sides of the 8-byte words the scan skips.
      {"0123456\r\n89abcdef0123456789\n", {"0123456", "89abcdef0123456789"}},
      {"01234567\t9\x0B\x0C\x0E\r0123456789abcdefg",
       {"01234567\t9\x0B\x0C\x0E", "0123456789abcdefg"}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.text)));
    roz::LineList list;
    list.SetText(std::string(c.text));
    EXPECT_EQ(c.want, Lines(list));
    EXPECT_EQ(c.text.size(), list.text_size());
  }
}

TEST(LineList, SetTextReplacesAndClearEmpties) {
  roz::LineList list;
  list.SetText("a\nb\nc");
  list.SetText("d");
  EXPECT_EQ(Strings{"d"}, Lines(list));
  list.Clear();
  EXPECT_EQ(0u, list.size());
  EXPECT_EQ("", list.Join());
}

TEST(LineList, Join) {
  roz::LineList list;
  list.SetText("a\n\nb");
  EXPECT_EQ("a\r\n\r\nb\r\n", list.Join());
  list.SetText("");
  EXPECT_EQ("", list.Join());
}

// This holds only for texts whose lines all end in CR LF; "a\nb" would come back as "a\r\nb\r\n".
TEST(LineList, JoinAndSetTextUndoEachOther) {
  static const std::string_view kTexts[] = {"a\r\n\r\nb\r\n", "\r\n",
                                            "x y\r\n\r\n\r\nz\r\n",
                                            std::string_view("\0\r\n", 3)};
  for (std::string_view text : kTexts) {
    SCOPED_TRACE(testing::PrintToString(std::string(text)));
    roz::LineList list;
    list.SetText(std::string(text));
    const std::vector<std::string> lines = Lines(list);
    const std::string joined = list.Join();
    EXPECT_EQ(text, joined);
    list.SetText(joined);
    EXPECT_EQ(lines, Lines(list));
  }
}

TEST(LineList, LineOutOfRange) {
  roz::LineList list;
  EXPECT_EQ("EStringListError: List index (0) out of bounds", ErrorOf(list, 0));
  list.SetText("a\nb");
  EXPECT_EQ("no error", ErrorOf(list, 1));
  EXPECT_EQ("EStringListError: List index (2) out of bounds", ErrorOf(list, 2));
}

// Short lines live in the string's own buffer: copies and moves must read
// their own text, not the source's.
TEST(LineList, CopiesAndMovesKeepTheirLines) {
  // Held by pointer so that the source can be destroyed before the others are read; a line still
  // pointing into its buffer would then no longer be valid.
  auto list = std::make_unique<roz::LineList>();
  list->SetText("ab\ncd");
  roz::LineList copy = *list;
  roz::LineList moved = std::move(*list);
  list.reset();
  EXPECT_EQ((Strings{"ab", "cd"}), Lines(copy));
  EXPECT_EQ((Strings{"ab", "cd"}), Lines(moved));
}

}  // namespace
