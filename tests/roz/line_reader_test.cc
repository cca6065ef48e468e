#include "roz/line_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "common/utf.h"
#include "convert/converter.h"
#include "tests/roz/lines.h"

namespace {

using Strings = std::vector<std::string>;

using roz::MemoryFile;
using roz::ReadLines;

// Every line of \a bytes fed \a piece bytes at a time, read ahead and fed
// again, or read ahead and kept: both must give the same lines.
Strings BothWays(const std::string& bytes, size_t piece) {
  Strings lines = ReadLines(bytes, piece);
  EXPECT_EQ(lines, ReadLines(bytes, piece, true)) << "kept";
  return lines;
}

// Pieces a file is handed over in: a line, a break, a mark and a character
// are cut at every place.
constexpr size_t kPieceSizes[] = {1, 2, 3, 7, 64, 4096, SIZE_MAX};

TEST(LineReader, LineRule) {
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
      // Breaks on both sides of the blocks the scan looks at together.
      {"0123456\r\n89abcdef0123456789\n", {"0123456", "89abcdef0123456789"}},
      {"01234567\t9\x0B\x0C\x0E\r0123456789abcdefg",
       {"01234567\t9\x0B\x0C\x0E", "0123456789abcdefg"}},
      // Each line followed by CR LF gives the text again.
      {"a\r\n\r\nb\r\n", {"a", "", "b"}},
      {"x y\r\n\r\n\r\nz\r\n", {"x y", "", "", "z"}},
  };
  for (const auto& c : kCases) {
    for (const size_t piece : kPieceSizes) {
      SCOPED_TRACE(testing::PrintToString(std::string(c.text)) + " piece " +
                   std::to_string(piece));
      EXPECT_EQ(c.want, BothWays(std::string(c.text), piece));
    }
  }
}

TEST(LineReader, ByteOrderMarks) {
  static const struct {
    const char* name;
    std::string_view file;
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
      {"unpaired surrogate at the end",
       std::string_view("\xFF\xFE\x41\x00\x3D\xD8", 6),
       {"A\xEF\xBF\xBD"}},
      {"utf-8 mark dropped, bytes kept",
       "\xEF\xBB\xBF\xC5\x81\xC3\xB3\x64\xC5\xBA",
       {"\xC5\x81\xC3\xB3\x64\xC5\xBA"}},
      {"utf-16 mark only", "\xFF\xFE", {}},
      {"utf-8 mark only", "\xEF\xBB\xBF", {}},
      {"utf-8 mark and a line break", "\xEF\xBB\xBF\r\n", {""}},
      // Too short for a mark, or no mark: the bytes are the text, read as
      // Windows-1250.
      {"FF alone", "\xFF", {"\xCB\x99"}},
      {"FE alone", "\xFE", {"\xC5\xA3"}},
      {"EF BB alone", "\xEF\xBB", {"\xC4\x8F\xC2\xBB"}},
      {"BB BF a",
       "\xBB\xBF"
       "a",
       {"\xC2\xBB\xC5\xBC"
        "a"}},
      {"no mark", "Krak\xF3w", {"Krak\xC3\xB3w"}},
  };
  for (const auto& c : kCases) {
    for (const size_t piece : kPieceSizes) {
      SCOPED_TRACE(std::string(c.name) + " piece " + std::to_string(piece));
      EXPECT_EQ(c.want, BothWays(std::string(c.file), piece));
    }
  }
}

// Valid UTF-8 but for a character cut by the very end of the file: the file
// is not UTF-8, so every line of it is Windows-1250.
TEST(LineReader, CharacterCutAtTheEndMakesWindows1250) {
  for (const size_t piece : kPieceSizes) {
    SCOPED_TRACE(piece);
    EXPECT_EQ((Strings{"Krak\xC4\x82\xC5\x82w", "x\xC4\xB9"}),
              BothWays("Krak\xC3\xB3w\r\nx\xC5", piece));
    // The only letter in the last line, which the end of the file completes.
    EXPECT_EQ((Strings{"ab", "x\xC4\xB9"}), BothWays("ab\r\nx\xC5", piece));
  }
}

// Past the end, and after Close, there are no more lines.
TEST(LineReader, EndStaysTheEnd) {
  roz::LineReader reader;
  reader.Feed("a\nb");
  std::string_view line;
  ASSERT_TRUE(reader.Next(line));
  EXPECT_EQ(1, reader.number());
  EXPECT_FALSE(reader.Next(line));  // b may go on
  EXPECT_EQ(common::Want::kMore, reader.want().kind);
  EXPECT_EQ(3u, reader.want().offset);
  reader.End();
  ASSERT_TRUE(reader.Next(line));
  EXPECT_EQ("b", line);
  EXPECT_EQ(2, reader.number());
  EXPECT_FALSE(reader.Next(line));
  EXPECT_FALSE(reader.Next(line));
  EXPECT_EQ(common::Want::kDone, reader.want().kind);
  reader.Feed("c\n");
  EXPECT_FALSE(reader.Next(line));
  reader.Close();
  EXPECT_FALSE(reader.Next(line));
}

// Counts the lines of \a bytes as the converter walks them, passing over
// blank lines; the buffers must not grow with the file.
TEST(LineReader, UnusualShapesKeepTheBuffersSmall) {
  std::string values;
  while (values.size() < 3 * roz::LineBuffer::kPieceSize)
    values += " v";
  static const struct {
    const char* name;
    std::string unit;
    size_t repeat;
  } kShapes[] = {
      {"only line ends", "\r\n", 2000000},
      {"lines of three spaces", "   \r\n", 800000},
      {"lone CRs and LFs", "\r\n\n\r", 1000000},
      {"spaces and a value", "   \r\n  x\r\n", 300000},
  };
  for (const auto& c : kShapes) {
    SCOPED_TRACE(c.name);
    std::string bytes;
    for (size_t i = 0; i < c.repeat; ++i)
      bytes += c.unit;
    const int64_t want = static_cast<int64_t>(roz::ReadLines(bytes).size());
    MemoryFile file(bytes, 4096);
    roz::LineReader reader;
    ForEachLine(
        reader, file, [](std::string_view) {}, true);
    EXPECT_EQ(want, reader.number());
    EXPECT_EQ(roz::LineBuffer::kPieceSize, reader.buffer_capacity());
    EXPECT_EQ(0u, reader.converted_capacity());
  }
  // One long line: the buffer holds it, and no more than twice over.
  {
    MemoryFile file("x" + values + "\xB3\n", 4096);
    roz::LineReader reader;
    size_t size = 0;
    ForEachLine(reader, file, [&](std::string_view line) {
      size = line.size();
      EXPECT_LE(reader.buffer_capacity(), 2 * line.size());
      EXPECT_LE(reader.converted_capacity(), line.size() + 8);
    });
    EXPECT_EQ(values.size() + 3, size);
  }
  // With the rule that only its first values are needed, the long line is
  // converted only as far as them.
  MemoryFile file("\xB3 x" + values + "\n", 4096);
  const convert::ValuesCut cut(3);
  roz::LineReader reader(&cut);
  EXPECT_EQ(Strings{"\xC5\x82 x v"}, roz::Lines(reader, file));
  EXPECT_EQ(4096u, reader.converted_capacity());
  EXPECT_EQ(roz::LineBuffer::kPieceSize, reader.buffer_capacity());
}

// A file shorter than the first buffer, in any of the text forms, is read
// without a megabyte; one that outgrows it gets a piece at once.
TEST(LineReader, ShortFileKeepsTheFirstBuffer) {
  constexpr size_t kFirst = roz::LineBuffer::kFirstCapacity;
  std::string lines;
  while (lines.size() + 8 < kFirst)
    lines += "a b \xB3\r\n";
  static const struct {
    const char* name;
    std::string bytes;
    size_t want;
  } kCases[] = {
      {"ASCII", "a b c\r\n", kFirst},
      {"Windows-1250, read ahead", lines, kFirst},
      {"UTF-8 with a mark",
       "\xEF\xBB\xBF"
       "a \xC5\x82\r\nb\r\n",
       kFirst},
      {"UTF-16",
       std::string("\xFF\xFE"
                   "a\0\r\0\n\0b\0",
                   10),
       kFirst},
      {"longer than the first buffer", lines + lines,
       roz::LineBuffer::kPieceSize},
  };
  for (const auto& c : kCases) {
    for (const size_t piece : {size_t{7}, SIZE_MAX}) {
      SCOPED_TRACE(std::string(c.name) + " piece " + std::to_string(piece));
      MemoryFile file(c.bytes, piece);
      roz::LineReader reader;
      roz::Lines(reader, file);
      EXPECT_EQ(c.want, reader.buffer_capacity());
    }
  }
}

// A line longer than the buffer is kept only as far as its values needed;
// the rest is passed over without the buffer growing, but still decides the
// encoding of the file.
TEST(LineReader, LongLineKeptAsFarAsItsValues) {
  std::string tail;
  while (tail.size() < 3 * roz::LineBuffer::kPieceSize)
    tail += " \xC5\x82\xE2\x82\xAC v";
  static const struct {
    const char* name;
    std::string bytes;
    Strings want;
  } kCases[] = {
      {"UTF-8 passed over",
       "a b c" + tail + "\r\nx \xC5\x82\n",
       {"a b c", "x \xC5\x82"}},
      {"Windows-1250 passed over",
       "a b c" + tail + "\xB3\rx \xC5\x82\n",
       {"a b c", "x \xC4\xB9\xE2\x80\x9A"}},
      {"a character cut at the end",
       "a b c" + tail + "\xC5\nx \xC5\x82",
       {"a b c", "x \xC4\xB9\xE2\x80\x9A"}},
      {"the last line", "\xB3 b c" + tail, {"\xC5\x82 b c"}},
      {"a quote across the values", "a 'b c' d" + tail + "\n", {"a 'b c' d"}},
  };
  for (const auto& c : kCases) {
    for (const size_t piece : {size_t{4096}, size_t{65537}, SIZE_MAX}) {
      SCOPED_TRACE(std::string(c.name) + " piece " + std::to_string(piece));
      const convert::ValuesCut cut(3);
      for (const bool keeps : {false, true}) {
        MemoryFile file(c.bytes, piece);
        roz::LineReader reader(&cut);
        reader.set_keeps_read_ahead(keeps);
        EXPECT_EQ(c.want, roz::Lines(reader, file));
        EXPECT_EQ(static_cast<int64_t>(c.want.size()), reader.number());
        EXPECT_EQ(roz::LineBuffer::kPieceSize, reader.buffer_capacity());
      }
    }
  }
}

// The look-ahead finds the file UTF-8 (its first line settles it, the rest
// lies beyond what the reader holds then); then the file changes before it
// is fed again. The
// lines are what the file holds when it is read again, where that is valid
// UTF-8, and valid UTF-8 in any case: the end the look-ahead found stays the
// end, and each byte that no longer begins a character is U+FFFD.
TEST(LineReader, FileChangedAfterTheLookAhead) {
  std::string start = "a \xC5\x82\r\n";
  for (int i = 0; i < 1000; ++i)
    start += "line " + std::to_string(i) + "\r\n";
  const std::string kBad = "\xEF\xBF\xBD";
  const struct {
    const char* name;
    std::string now;
    std::string then;
    std::string want;  // the file whose lines they are
  } kCases[] = {
      {"bytes added", "x\r\n", "x\r\ny \xB3\r\n", "x\r\n"},
      {"a letter added to the last line", "x \xC5\x82", "x \xC5\x82\xC5\x82",
       "x \xC5\x82"},
      {"a letter changed", "x \xC5\x82 y\r\n", "x \xB3\x82 y\r\n",
       "x " + kBad + kBad + " y\r\n"},
      {"a letter cut in two", "x \xE2\x82\xAC y\r\n", "x \xE2\x82\r\ny\r\n",
       "x " + kBad + kBad + "\r\ny\r\n"},
      {"cut in a letter", "x \xC5\x82", "x \xC5", "x " + kBad},
      {"shorter", "x\r\ny\r\n", "x\r\n", "x\r\n"},
  };
  for (const auto& c : kCases) {
    for (const size_t piece : {size_t{1}, size_t{2}, size_t{3}, size_t{4096}}) {
      SCOPED_TRACE(std::string(c.name) + " piece " + std::to_string(piece));
      MemoryFile file(start + c.now, piece);
      file.ChangeOnRestart(start + c.then);
      roz::LineReader reader;
      const Strings lines = roz::Lines(reader, file);
      EXPECT_EQ(1, file.restarts());
      EXPECT_EQ(roz::ReadLines(start + c.want), lines);
      for (const std::string& line : lines)
        EXPECT_TRUE(common::IsValidUtf8(line)) << line;
    }
  }
  // A letter cut by the end of what was held before the look-ahead (the
  // first piece), its rest changed.
  const std::string head = "a \xC5\x82\r\n" + std::string(57, 'x');
  MemoryFile file(head + "\xE2\x82\xAC\r\n", head.size() + 1);
  file.ChangeOnRestart(head + "\xE2\x41\x41\r\n");
  roz::LineReader reader;
  EXPECT_EQ(roz::ReadLines(head + kBad + "AA"), roz::Lines(reader, file));
}

}  // namespace
