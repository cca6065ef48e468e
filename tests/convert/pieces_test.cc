// tests/convert/pieces_test.cc: the whole conversion of a file fed in pieces
// of any size, cut anywhere, gives what it gives in one piece.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/error.h"
#include "common/utf.h"
#include "common/want.h"
#include "convert/converter.h"
#include "roz/encoding.h"
#include "tests/convert/train_line.h"
#include "tests/fixtures.h"

namespace convert {
namespace {

// A file in memory fed in pieces that end at \a cuts (offsets, in order)
// and otherwise \a piece_size bytes long, from where the converter asks.
class CutFile {
 public:
  CutFile(std::string bytes, std::vector<size_t> cuts, size_t piece_size)
      : bytes_(std::move(bytes)),
        cuts_(std::move(cuts)),
        piece_size_(piece_size) {}

  std::string_view Piece(const common::Want& want) {
    const size_t at =
        static_cast<size_t>(std::min<uint64_t>(want.offset, bytes_.size()));
    size_t end =
        bytes_.size() - at > piece_size_ ? at + piece_size_ : bytes_.size();
    for (const size_t cut : cuts_) {
      if (cut > at && cut < end)
        end = cut;
    }
    return std::string_view(bytes_).substr(at, end - at);
  }

 private:
  std::string bytes_;
  std::vector<size_t> cuts_;
  size_t piece_size_;
};

// The document, or "kind: message" and "Input line N." of the error, of
// \a bytes fed in pieces cut at \a cuts and \a piece_size bytes long;
// \a keeps: the converter keeps what it reads ahead.
std::string Convert(const std::string& bytes, size_t piece_size,
                    std::vector<size_t> cuts = {}, bool keeps = false) {
  CutFile file(bytes, std::move(cuts), piece_size);
  Converter converter;
  converter.set_keeps_read_ahead(keeps);
  try {
    common::Want want;
    do {
      const std::string_view piece = file.Piece(want);
      want = piece.empty() ? converter.End() : converter.Feed(piece);
    } while (!want.done());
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
      EXPECT_EQ(whole, Convert(c.bytes, piece, {}, true)) << "kept";
    }
  }
}

// Pieces cut at the places where a reader fed by its caller could go
// wrong, in a file of each text form, each compared with the file in one
// piece: fed again after the look-ahead, and kept.
TEST(ConversionInPieces, CutAtEveryBoundary) {
  const std::string timetable = Timetable(12);
  const std::string first_letter = "Pozna";
  // A train whose name holds a character that needs a UTF-16 pair.
  const std::string paired = Timetable(3) +
                             TrainLine()
                                 .Set(23,
                                      "G\xF0\x9F\x9A\x82"
                                      "d")
                                 .Text() +
                             "\r\n";
  const struct {
    std::string name;
    std::string bytes;
    std::string marker;  // the cuts are made around its first place
    int from;            // first cut, from the marker
    int to;              // last cut
  } kCases[] = {
      {"utf-8, in a letter", timetable, "\xC5\x84", -1, 3},
      {"utf-8, at the line that starts the look-ahead",
       "1 2 3\r\n1 2 3\r\n" + timetable, "info", -2, 2},
      {"utf-8, at the first letter", timetable, first_letter + "\xC5", -1, 7},
      {"utf-8, in a letter of the second line", timetable, "\xC5\x81", -1, 3},
      {"utf-8, in CR LF", timetable, "\r\n", 0, 2},
      {"utf-8 mark", "\xEF\xBB\xBF" + timetable, "\xEF", 0, 4},
      {"cp1250, at the letter", Cp1250(timetable), "\xF1", -1, 2},
      {"cp1250, at the first bad sequence", Cp1250(timetable) + "\xC5", "\xC5",
       -1, 2},
      {"cp1250 with a utf-8 mark", "\xEF\xBB\xBF" + Cp1250(timetable), "\xEF",
       0, 4},
      {"utf-16le mark", Utf16(timetable, false), "\xFF\xFE", 0, 3},
      {"utf-16be mark", Utf16(timetable, true), "\xFE\xFF", 0, 3},
      {"utf-16le pair", Utf16(paired, false), "\x3D\xD8", -1, 5},
      {"utf-16be pair", Utf16(paired, true), "\xD8\x3D", -1, 5},
      {"utf-16 CR LF", Utf16(timetable, false), std::string("\r\0\n\0", 4), 0,
       4},
  };
  for (const auto& c : kCases) {
    const size_t at = c.bytes.find(c.marker);
    ASSERT_NE(std::string::npos, at) << c.name;
    const std::string whole = Convert(c.bytes, SIZE_MAX);
    for (int delta = c.from; delta <= c.to; ++delta) {
      const auto cut = static_cast<size_t>(static_cast<int>(at) + delta);
      for (const size_t piece : {size_t{3}, size_t{1000}, SIZE_MAX}) {
        SCOPED_TRACE(c.name + ", cut at " + std::to_string(cut) + ", piece " +
                     std::to_string(piece));
        EXPECT_EQ(whole, Convert(c.bytes, piece, {cut}));
        EXPECT_EQ(whole, Convert(c.bytes, piece, {cut}, true)) << "kept";
        // Pieces of one byte around the cut.
        EXPECT_EQ(whole, Convert(c.bytes, piece, {cut - 1, cut, cut + 1}));
      }
    }
  }
}

}  // namespace
}  // namespace convert
