/*
 * Holds the fast scans of line_scan.h against their scalar versions on random text, then pins
 * SkipBlank to fixed results. The random test shows only that the two versions agree; the fixed
 * table says what the counts of a blank run must be.
 */
#include "roz/line_scan.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

// Random text of bytes that matter to the scans (and a few that do not),
// held against the plain versions at every start and length.
TEST(LineScan, AgreesWithThePlainScanOnRandomText) {
  static const char kBytes[] = {' ',  ' ',    ' ',    '\r', '\n', 'a',
                                '\0', '\x80', '\xFF', '\t', '_',  '"'};
  std::mt19937 random(7);
  for (int round = 0; round < 300; ++round) {
    std::string text(random() % 100, ' ');
    // Even rounds draw only from the first five entries, spaces and breaks, so that SkipBlank
    // meets long blank runs. The order of kBytes therefore matters: a byte that is not blank must
    // stay behind those five.
    const size_t kinds = round % 2 == 0 ? 5 : sizeof kBytes;
    for (char& c : text)
      c = kBytes[random() % kinds];
    SCOPED_TRACE(testing::PrintToString(text));
    const char* s = text.data();
    for (size_t from = 0; from <= text.size(); ++from) {
      ASSERT_EQ(roz::FindBreakScalar(s, from, text.size()),
                roz::FindBreak(s, from, text.size()));
      const size_t n = text.size() - from;
      ASSERT_EQ(roz::CountHighBytesScalar(s + from, n),
                roz::CountHighBytes(s + from, n));
      ASSERT_EQ(roz::CountHighBytesScalar(s + from, n) != 0,
                roz::HasHighByte(s + from, n));
      const roz::BlankRun want = roz::SkipBlankScalar(s + from, n);
      const roz::BlankRun got = roz::SkipBlank(s + from, n);
      ASSERT_EQ(want.scanned, got.scanned);
      ASSERT_EQ(want.line_start, got.line_start);
      ASSERT_EQ(want.line_ends, got.line_ends);
      ASSERT_EQ(want.ends_with_cr, got.ends_with_cr);
    }
  }
}

TEST(LineScan, SkipBlankCountsBreaksOfWholeBlocks) {
  // The cases show blocks of 16 bytes, taken whole or not at all. Fifteen spaces and CR LF stop at
  // 16, between CR and LF, with ends_with_cr set; fifteen more spaces fill a second block, and the
  // CR LF across the two still counts as one line end, with line_start at 17. In the last case an
  // x at offset 8 leaves the whole block unscanned, even the blank line before it.
  static const struct {
    std::string text;
    size_t scanned;
    size_t line_start;
    int64_t line_ends;
    bool ends_with_cr;
  } kCases[] = {
      {"", 0, 0, 0, false},
      {"   \r\n   \r\n   \r\n  ", 16, 15, 3, false},
      {std::string(15, ' ') + "\r\n", 16, 16, 1, true},
      {std::string(15, ' ') + "\r\n" + std::string(15, ' '), 32, 17, 1, false},
      {"\n\r\r\n" + std::string(12, ' ') + "x", 16, 4, 3, false},
      {"   \r\n   x" + std::string(8, ' '), 0, 0, 0, false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::PrintToString(c.text));
    const roz::BlankRun run = roz::SkipBlank(c.text.data(), c.text.size());
    EXPECT_EQ(c.scanned, run.scanned);
    EXPECT_EQ(c.line_start, run.line_start);
    EXPECT_EQ(c.line_ends, run.line_ends);
    EXPECT_EQ(c.ends_with_cr, run.ends_with_cr);
  }
}

}  // namespace
