/*
 * Checks how the bytes of a ROZ file become lines of UTF-8 text. Bytes in memory go through
 * LoadFromBytes and test files through Load; both fill a LineList, whose lines are then compared
 * with the wanted ones. The byte order mark step is also run alone, on bytes without a mark. A
 * failed open is compared as text, made from the exception.
 */
#include "roz/loader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/error.h"
#include "tests/roz/lines.h"

namespace {

using Strings = std::vector<std::string>;

using roz::Lines;

TEST(LoadFromBytes, ByteOrderMarks) {
  static const struct {
    const char* name;
    // A view, because UTF-16 text holds zero bytes: cases with them give their length, or the
    // literal would end at the first one.
    std::string_view file;
    // UTF-8 without line ends. For example, 41 01 after FF FE is U+0141, so C5 81; 3D D8 00 DE is
    // the pair D83D DE00, so U+1F600 in four bytes.
    Strings want;
  } kCases[] = {
      {"empty file", "", {}},
      {"utf-16le", "\xFF\xFE\x41\x01", {"\xC5\x81"}},
      {"utf-16be", "\xFE\xFF\x01\x41", {"\xC5\x81"}},
      {"odd last byte ignored",
       std::string_view("\xFF\xFE\x41\x00\x42", 5),
       {"A"}},
      {"utf-16le U+0000 first",
       std::string_view("\xFF\xFE\x00\x00\x41\x00", 6),
       {std::string("\0A", 2)}},
      {"utf-16be lines",
       std::string_view("\xFE\xFF\x00\x61\x00\r\x00\n\x00\n\x00\x62", 12),
       {"a", "", "b"}},
      {"surrogate pair",
       std::string_view("\xFF\xFE\x3D\xD8\x00\xDE", 6),
       {"\xF0\x9F\x98\x80"}},
      {"unpaired surrogate",
       std::string_view("\xFF\xFE\x3D\xD8\x41\x00", 6),
       {"\xEF\xBF\xBD"
        "A"}},
      {"utf-8 mark dropped, bytes kept",
       "\xEF\xBB\xBF\xC5\x81\xC3\xB3\x64\xC5\xBA",
       {"\xC5\x81\xC3\xB3\x64\xC5\xBA"}},
      {"utf-16 mark only", "\xFF\xFE", {}},
      {"utf-8 mark only", "\xEF\xBB\xBF", {}},
      {"utf-8 mark and a line break", "\xEF\xBB\xBF\r\n", {""}},
      // Too short for a mark: plain bytes, read as Windows-1250.
      {"FF alone", "\xFF", {"\xCB\x99"}},
      {"EF BB alone", "\xEF\xBB", {"\xC4\x8F\xC2\xBB"}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    roz::LineList lines;
    roz::LoadFromBytes(lines, std::string(c.file));
    EXPECT_EQ(c.want, Lines(lines));
  }
}

// Bytes must come back unconverted: EF BB stays as it is here, while the whole load above turns it
// into C4 8F C2 BB. The code page is therefore not this step's work.
TEST(DecodeByteOrderMark, UnmarkedBytesAreTheText) {
  for (std::string_view bytes :
       {std::string_view("Krak\xF3w"), std::string_view("\xFE"),
        std::string_view("\xEF\xBB"),
        std::string_view("\xBB\xBF"
                         "a")}) {
    SCOPED_TRACE(testing::PrintToString(std::string(bytes)));
    EXPECT_EQ(bytes, roz::DecodeByteOrderMark(std::string(bytes)));
  }
}

// Gives the kind and message of the AppError that Load throws. Other exceptions pass through and
// fail the test.
std::string LoadError(const std::string& path) {
  roz::LineList lines;
  try {
    roz::Load(lines, path);
  } catch (const common::AppError& e) {
    return e.kind() + ": " + e.what();
  }
  return "no error";
}

TEST(Load, ReadsDecodesAndRepairs) {
  static const struct {
    const char* file;
    Strings want;
  } kCases[] = {
      {"utf16le_bom_two_lines.roz", {"\xC5\x81", "\xE4\xB8\xAD"}},
      {"cp1250_two_lines.roz", {"info Krak\xC3\xB3w", "1 \xC5\x82"}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.file);
    roz::LineList lines;
    roz::Load(lines, std::string(MIRTALON_TEST_DATA) + "/" + c.file);
    EXPECT_EQ(c.want, Lines(lines));
  }
}

TEST(Load, MissingFile) {
  const std::string path = std::string(MIRTALON_TEST_DATA) + "/no_such.roz";
  const std::string want =
      "EFOpenError: Unable to open file \"" + path + "\": ";
#ifdef _WIN32
  // The system's text is the platform's own.
  EXPECT_EQ(want, LoadError(path).substr(0, want.size()));
#else
  // Here the whole message is compared, with the system's text for ENOENT at its end.
  EXPECT_EQ(want + "No such file or directory", LoadError(path));
#endif
}

}  // namespace
