// tests/convert/pieces_test.cc: the whole conversion of a file handed to the
// reader in pieces of any size gives what it gives in one piece.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "common/error.h"
#include "common/utf.h"
#include "convert/converter.h"
#include "roz/encoding.h"
#include "tests/convert/train_line.h"
#include "tests/fixtures.h"
#include "tests/roz/lines.h"

namespace convert {
namespace {

// The document, or "kind: message" and "Input line N." of the error.
std::string Convert(const std::string& bytes, size_t piece_size) {
  auto reader = roz::ReaderOf(bytes, piece_size);
  Converter converter;
  try {
    converter.ConvertLines(*reader);
  } catch (const common::AppError& e) {
    return e.kind() + ": " + e.what() + "\nInput line " +
           std::to_string(e.input_line()) + ".";
  }
  return std::string(converter.document().text());
}

// A timetable in UTF-8: a header and \a trains trains with Polish names,
// blank lines and every kind of line break.
std::string Timetable(int trains) {
  static const char* const kNames[] = {"Łódź_Kaliska", "Kraków_Główny",
                                       "Gdynia", "Zielona_Góra", "Ełk"};
  static const char* const kBreaks[] = {"\r\n", "\n", "\r", "\r\n   \r\n"};
  std::string text = "info Poznań_Główny 15.12.2024 Jan_Kowalski opis\r\n";
  for (int i = 0; i < trains; ++i) {
    TrainLine line;
    line.Set(10, std::to_string(10000 + i))
        .Set(23, kNames[i % 5])
        .Set(24, kNames[(i + 1) % 5])
        .Set(25, kNames[(i + 2) % 5]);
    text += line.Text() + kBreaks[i % 4];
  }
  return text;
}

std::string Utf16(const std::string& utf8, bool big_endian) {
  const std::u16string units = common::Utf8ToUtf16(utf8);
  std::string bytes = big_endian ? "\xFE\xFF" : "\xFF\xFE";
  for (const char16_t unit : units) {
    const char high = static_cast<char>(unit >> 8);
    const char low = static_cast<char>(unit & 0xFF);
    bytes += big_endian ? high : low;
    bytes += big_endian ? low : high;
  }
  return bytes;
}

// The same text in Windows-1250 (every character used above is in it).
std::string Cp1250(const std::string& utf8) {
  std::string out;
  const std::u16string units = common::Utf8ToUtf16(utf8);
  for (const char16_t unit : units) {
    unsigned byte = 0;
    while (byte < 256 &&
           roz::Cp1250ToCodePoint(static_cast<unsigned char>(byte)) != unit) {
      ++byte;
    }
    out += static_cast<char>(byte);
  }
  return out;
}

TEST(ConversionInPieces, SameAsInOnePiece) {
  const std::string timetable = Timetable(40);
  const std::string bad_first = "x\r\n" + timetable;
  const std::string bad_middle = Timetable(20) +
                                 TrainLine().Set(11, "Łódź").Text() + "\r\n" +
                                 Timetable(20);
  const std::string bad_last = timetable + TrainLine().Resize(46).Text();
  const struct {
    std::string name;
    std::string bytes;
  } kCases[] = {
      {"example", tests::Fixture("przyklad.roz")},
      {"cp1250 fixture", tests::Fixture("cp1250_two_headers.roz")},
      {"utf-8 fixture", tests::Fixture("utf8_header_three_trains.roz")},
      {"short train fixture", tests::Fixture("short_train_on_line_3.roz")},
      {"utf-16 fixture", tests::Fixture("utf16le_bom_two_lines.roz")},
      {"utf-8", timetable},
      {"utf-8 with a mark", "\xEF\xBB\xBF" + timetable},
      {"cp1250", Cp1250(timetable)},
      {"cp1250 with a utf-8 mark", "\xEF\xBB\xBF" + Cp1250(timetable)},
      {"utf-16le", Utf16(timetable, false)},
      {"utf-16be", Utf16(timetable, true)},
      {"utf-8, one bad byte at the end", timetable + "\xFF"},
      {"error at the first line", bad_first},
      {"error at the first line, cp1250", Cp1250(bad_first)},
      {"error in the middle", bad_middle},
      {"error in the middle, cp1250", Cp1250(bad_middle)},
      {"error at the last line", bad_last},
      {"error at the last line, utf-16", Utf16(bad_last, false)},
  };
  for (const auto& c : kCases) {
    const std::string whole = Convert(c.bytes, SIZE_MAX);
    for (const size_t piece : {size_t{1}, size_t{2}, size_t{3}, size_t{7},
                               size_t{64}, size_t{4096}}) {
      SCOPED_TRACE(c.name + ", piece " + std::to_string(piece));
      EXPECT_EQ(whole, Convert(c.bytes, piece));
    }
  }
}

}  // namespace
}  // namespace convert
