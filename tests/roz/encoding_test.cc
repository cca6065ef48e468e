/*
 * Checks how the bytes of a text file become UTF-8 lines. Whole files go through ReadLines, where
 * one sequence that is not valid UTF-8 makes the whole file Windows-1250. The conversion itself is
 * then held against Cp1250ToCodePoint for each of the 256 bytes, against the scalar version on
 * random text and, outside Windows, against iconv. Fixed values pin a few entries of
 * Cp1250ToCodePoint, so that the first of these checks does not rest on that function alone.
 */
#include "roz/encoding.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "common/utf.h"
#include "tests/roz/lines.h"

#ifndef _WIN32
#include <iconv.h>
#endif

namespace {

using Strings = std::vector<std::string>;

using roz::ReadLines;

// Whole files, loaded as the converter loads them: the decision covers the
// whole text, and every line keeps its place.
TEST(LoadEncoding, WholeFiles) {
  static const struct {
    const char* name;
    // A view with its own length lets the UTF-16 case keep its zero bytes, which would end a C
    // string early.
    std::string_view file;
    // The lines in UTF-8, without their breaks. In the third case C5 81 alone would be valid
    // UTF-8, yet it must come out as C4 B9 C2 81, each byte read as Windows-1250, since other
    // bytes of that file are not UTF-8.
    Strings want;
  } kCases[] = {
      {"ascii unchanged", "info Krakow\r\n1 2 3\r\n", {"info Krakow", "1 2 3"}},
      {"windows-1250 Krakow", "Krak\xF3w\r\n", {"Krak\xC3\xB3w"}},
      {"one letter in the last line converts every line",
       "\xE9 \x80 \x84\r\n\xC5\x81\r\n\r\nx\xB3",
       {"\xC3\xA9 \xE2\x82\xAC \xE2\x80\x9E", "\xC4\xB9\xC2\x81", "",
        "x\xC5\x82"}},
      {"only e-acute c-caron r-caron s-caron z-caron",
       "\xE9\xE8\xF8\x9A\x9E",
       {"\xC3\xA9\xC4\x8D\xC5\x99\xC5\xA1\xC5\xBE"}},
      {"utf-8 stays",
       "Krak\xC3\xB3w \xC5\xB9 \xC2\xA3 \xC3\x9F\r\n\xD0\x96\xD1\x8F "
       "\xF0\x9F\x9A\x82",
       {"Krak\xC3\xB3w \xC5\xB9 \xC2\xA3 \xC3\x9F",
        "\xD0\x96\xD1\x8F \xF0\x9F\x9A\x82"}},
      {"lone C3", "a\xC3\nb", {"a\xC4\x82", "b"}},
      {"overlong C0 AF", "\xC0\xAF", {"\xC5\x94\xC5\xBB"}},
      {"surrogate ED A0 80", "\xED\xA0\x80", {"\xC3\xAD\xC2\xA0\xE2\x82\xAC"}},
      {"above U+10FFFF",
       "\xF4\x90\x80\x80",
       {"\xC3\xB4\xC2\x90\xE2\x82\xAC\xE2\x82\xAC"}},
      {"unassigned bytes survive",
       "\x81\x83\x88\x90\x98",
       {"\xC2\x81\xC2\x83\xC2\x88\xC2\x90\xC2\x98"}},
      {"utf-8 mark keeps characters outside windows-1250",
       "\xEF\xBB\xBF\xE4\xB8\xAD \xF0\x9F\x98\x80\r\na",
       {"\xE4\xB8\xAD \xF0\x9F\x98\x80", "a"}},
      {"utf-8 mark over windows-1250",
       "\xEF\xBB\xBFKrak\xF3w",
       {"Krak\xC3\xB3w"}},
      {"utf-16 keeps characters outside windows-1250",
       std::string_view("\xFF\xFE\x2D\x4E\x20\x00\x3D\xD8\x00\xDE\r\x00\n\x00"
                        "a\x00",
                        16),
       {"\xE4\xB8\xAD \xF0\x9F\x98\x80", "a"}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.want, ReadLines(std::string(c.file)));
  }
}

// Every byte against its code point, in ASCII runs of every length so that
// the word-at-a-time copy meets each byte at each offset.
TEST(Cp1250ToUtf8, MatchesTheCodePointOfEveryByte) {
  for (unsigned byte = 0; byte < 256; ++byte) {
    const char c = static_cast<char>(byte);
    std::string want_char;
    common::AppendUtf8(roz::Cp1250ToCodePoint(static_cast<unsigned char>(c)),
                       want_char);
    for (size_t offset = 0; offset < 17; ++offset) {
      SCOPED_TRACE(testing::Message()
                   << "byte " << byte << " offset " << offset);
      std::string text(offset, 'a');
      text += c;
      text += "bcdefghij";
      const std::string want =
          std::string(offset, 'a') + want_char + "bcdefghij";
      ASSERT_EQ(want, roz::Cp1250ToUtf8(text));
    }
  }
  EXPECT_EQ("", roz::Cp1250ToUtf8(""));
}

// Random text of ASCII and upper bytes, held against the plain conversion
// at every start and length.
TEST(Cp1250ToUtf8, AgreesWithThePlainConversionOnRandomText) {
  std::mt19937 random(11);
  for (int round = 0; round < 200; ++round) {
    std::string text(random() % 80, ' ');
    // Ranges from 1, where each byte is an upper one, to 20, where about one in twenty is, so both
    // dense text and longer ASCII runs occur.
    const auto high_every = 1 + random() % 20;
    for (char& c : text) {
      c = static_cast<char>(random() % high_every == 0 ? 0x80 + random() % 128
                                                       : random() % 128);
    }
    SCOPED_TRACE(testing::PrintToString(text));
    for (size_t from = 0; from <= text.size(); ++from) {
      const std::string_view piece = std::string_view(text).substr(from);
      // A Windows-1250 byte takes at most three bytes in UTF-8, as 0x80 becomes E2 82 AC. The
      // functions are not told the size of the buffer, so it must be large enough beforehand; the
      // resize then cuts it to the length they return.
      std::string want(3 * piece.size() + 3, '\0');
      want.resize(roz::Cp1250ToUtf8Scalar(piece, want.data()));
      std::string got(3 * piece.size() + 3, '\0');
      got.resize(roz::Cp1250ToUtf8(piece, got.data()));
      ASSERT_EQ(want, got);
    }
  }
}

TEST(Cp1250ToCodePoint, Landmarks) {
  static const struct {
    unsigned char byte;
    uint32_t cp;
  } kCases[] = {
      {0x00, 0x0000}, {0x7F, 0x007F}, {0x80, 0x20AC}, {0x81, 0x0081},
      {0x84, 0x201E}, {0x98, 0x0098}, {0xA3, 0x0141}, {0xB3, 0x0142},
      {0xE9, 0x00E9}, {0xFF, 0x02D9},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.byte);
    EXPECT_EQ(c.cp, roz::Cp1250ToCodePoint(c.byte));
  }
}

#ifndef _WIN32
// Windows-1250 gives these bytes no character; the conversion turns each into the code point of
// the same number, as 0x81 into U+0081.
bool IsUnassigned(unsigned byte) {
  return byte == 0x81 || byte == 0x83 || byte == 0x88 || byte == 0x90 ||
         byte == 0x98;
}

// The table against the C library's own Windows-1250 converter. That
// converter rejects the five unassigned bytes, which are ours alone.
TEST(Cp1250ToUtf8, AgreesWithIconv) {
  iconv_t cd = iconv_open("UTF-8", "WINDOWS-1250");
  ASSERT_NE(reinterpret_cast<iconv_t>(-1), cd);
  int compared = 0;
  for (unsigned byte = 0x80; byte < 0x100; ++byte) {
    if (IsUnassigned(byte))
      continue;
    SCOPED_TRACE(byte);
    char in[1] = {static_cast<char>(byte)};
    char out[8] = {};
    // iconv moves both pointers on and lowers both counts, so the output is as long as out less
    // what is left: 8 - 5 = 3 bytes for 0x80.
    char* in_ptr = in;
    char* out_ptr = out;
    size_t in_left = 1;
    size_t out_left = sizeof(out);
    ASSERT_NE(static_cast<size_t>(-1),
              iconv(cd, &in_ptr, &in_left, &out_ptr, &out_left));
    EXPECT_EQ(std::string(out, sizeof(out) - out_left),
              roz::Cp1250ToUtf8(std::string(1, in[0])));
    ++compared;
  }
  iconv_close(cd);
  // The 128 upper bytes less the 5 skipped, so a loop that passes over more of them fails here.
  EXPECT_EQ(123, compared);
}
#endif

}  // namespace
