#include "common/utf.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <random>
#include <string>
#include <string_view>

namespace {

TEST(AppendUtf8, Boundaries) {
  static const struct {
    uint32_t cp;
    std::string_view want;
  } kCases[] = {
      {0x0000, std::string_view("\0", 1)},
      {0x007F, "\x7F"},
      {0x0080, "\xC2\x80"},
      {0x07FF, "\xDF\xBF"},
      {0x0800, "\xE0\xA0\x80"},
      {0xFFFF, "\xEF\xBF\xBF"},
      {0x10000, "\xF0\x90\x80\x80"},
      {0x10FFFF, "\xF4\x8F\xBF\xBF"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.cp);
    std::string out = "x";
    common::AppendUtf8(c.cp, out);
    EXPECT_EQ("x" + std::string(c.want), out);
  }
}

TEST(IsValidUtf8, Cases) {
  static const struct {
    std::string_view text;
    bool valid;
  } kCases[] = {
      {"", true},
      {"Krakow", true},
      {std::string_view("a\0b", 3), true},
      {"\x7F", true},
      {"\xC2\x80", true},           // U+0080
      {"\xC1\xBF", false},          // U+007F overlong
      {"\xC0\xAF", false},          // overlong slash
      {"\xDF\xBF", true},           // U+07FF
      {"\xE0\x9F\xBF", false},      // U+07FF overlong
      {"\xE0\xA0\x80", true},       // U+0800
      {"\xED\x9F\xBF", true},       // U+D7FF
      {"\xED\xA0\x80", false},      // U+D800
      {"\xED\xBF\xBF", false},      // U+DFFF
      {"\xEE\x80\x80", true},       // U+E000
      {"\xEF\xBF\xBF", true},       // U+FFFF
      {"\xF0\x8F\xBF\xBF", false},  // U+FFFF overlong
      {"\xF0\x90\x80\x80", true},   // U+10000
      {"\xF4\x8F\xBF\xBF", true},   // U+10FFFF
      {"\xF4\x90\x80\x80", false},  // U+110000
      {"\xF5\x80\x80\x80", false},
      {"\xFF", false},
      {"\x80", false},
      {"a\xBF", false},
      {"\xC3", false},  // truncated at the end
      {"ab\xE2\x82", false},
      {"ab\xF0\x9F\x98", false},
      {"\xC3\xB3\xC3", false},
      {"\xE2\x82\xAC\xF0\x9F\x98\x80", true},
      {"\xC3\x41", false},  // lead byte without its continuation
      {"\xE2\x82\x41", false},
      {"Krak\xF3w", false},  // Windows-1250
      {"Krak\xC3\xB3w", true},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.text)));
    EXPECT_EQ(c.valid, common::IsValidUtf8(c.text));
  }
}

// The ASCII fast path skips words: a fault at any offset within and after
// them must still be seen, and a valid character there must still pass.
TEST(IsValidUtf8, EveryOffsetOfTheFastPath) {
  for (size_t offset = 0; offset < 24; ++offset) {
    SCOPED_TRACE(offset);
    std::string text(32, 'a');
    text[offset] = '\xB3';
    EXPECT_FALSE(common::IsValidUtf8(text));
    text.replace(offset, 2, "\xC3\xB3");
    EXPECT_TRUE(common::IsValidUtf8(text));
    // A sequence cut by the end of the text.
    std::string cut(offset, 'a');
    cut += "\xE2\x82";
    EXPECT_FALSE(common::IsValidUtf8(cut));
  }
}

// Long runs of multi-byte characters, shifted so that characters fall
// across every place where the check pauses.
TEST(IsValidUtf8, CharactersAcrossLongRuns) {
  std::string euros;
  for (int i = 0; i < 50; ++i)
    euros += "\xE2\x82\xAC";
  for (size_t shift = 0; shift < 70; ++shift) {
    SCOPED_TRACE(shift);
    const std::string text = std::string(shift, 'a') + euros + "b";
    EXPECT_TRUE(common::IsValidUtf8(text));
    EXPECT_FALSE(common::IsValidUtf8(text.substr(0, text.size() - 2)));
    std::string broken = text;
    broken[shift + 64] = 'x';
    EXPECT_FALSE(common::IsValidUtf8(broken));
  }
}

// Random text of ASCII, continuation and lead bytes, checked in random
// pieces, against the plain check of the whole.
TEST(Utf8Check, AgreesWithThePlainCheckOnRandomText) {
  static const char kBytes[] = {'a',    ' ',    '\x80', '\x82', '\x9F',
                                '\xA0', '\xBF', '\xC2', '\xC5', '\xE0',
                                '\xE2', '\xED', '\xF0', '\xF4', '\xF5'};
  // Text of two-byte letters and ASCII, now and then something else.
  static const std::string_view kLetters[] = {
      "a", " ", "\xC5\x82", "\xC3\xB3", "\xC2\x80", "\xDF\xBF"};
  static const std::string_view kOthers[] = {"\xC1", "\xC5", "\x80",
                                             "\xE2\x82\xAC", "\xE0\x80"};
  std::mt19937 random(5);
  for (int round = 0; round < 6000; ++round) {
    std::string text(random() % 100, 'a');
    if (round % 2 == 0) {
      const size_t ascii_weight = random() % 8;
      for (char& c : text) {
        const size_t k = random() % (sizeof kBytes + ascii_weight);
        c = k < sizeof kBytes ? kBytes[k] : 'a';
      }
    } else {
      const size_t length = text.size();
      text.clear();
      while (text.size() < length) {
        text += random() % 40 != 0 ? kLetters[random() % std::size(kLetters)]
                                   : kOthers[random() % std::size(kOthers)];
      }
    }
    SCOPED_TRACE(testing::PrintToString(text));
    common::Utf8Check check;
    bool valid = true;
    for (size_t from = 0; from < text.size();) {
      const size_t n = 1 + random() % 40;
      valid = check.Add(std::string_view(text).substr(from, n)) && valid;
      from += n;
    }
    ASSERT_EQ(common::IsValidUtf8Scalar(text), valid && check.Complete());
  }
}

// \a text repaired in pieces of \a piece bytes, each written into just the
// room Utf8Repair asks for (the sanitizer build sees an overflow).
std::string Repaired(std::string_view text, size_t piece) {
  common::Utf8Repair repair;
  std::string out;
  for (size_t from = 0; from < text.size(); from += piece) {
    const std::string_view part = text.substr(from, piece);
    std::string room(common::Utf8Repair::Room(part.size()), '\0');
    room.resize(
        static_cast<size_t>(repair.Repair(part, room.data()) - room.data()));
    out += room;
  }
  char end[9];
  out.append(end, static_cast<size_t>(repair.Finish(end) - end));
  return out;
}

TEST(Utf8Repair, OneReplacementForEachByteThatBeginsNoCharacter) {
  static const struct {
    std::string_view text;
    std::string_view want;
  } kCases[] = {
      {"", ""},
      {"a\xC5\x81\xE4\xB8\xAD\xF0\x9F\x98\x80",
       "a\xC5\x81\xE4\xB8\xAD\xF0\x9F\x98\x80"},
      {"a\xB3"
       "b",
       "a\xEF\xBF\xBD"
       "b"},
      {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      // A character cut short: by the end, by ASCII, by another lead.
      {"x\xE2\x82", "x\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"\xF0\x9F\x98"
       "a",
       "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"
       "a"},
      {"\xE2\xC5\x81", "\xEF\xBF\xBD\xC5\x81"},
  };
  for (const auto& c : kCases) {
    for (const size_t piece : {size_t{1}, size_t{2}, size_t{3}, SIZE_MAX}) {
      SCOPED_TRACE(testing::PrintToString(std::string(c.text)) + " piece " +
                   std::to_string(piece));
      EXPECT_EQ(c.want, Repaired(c.text, piece));
    }
  }
}

// Random bytes in random pieces give what the whole text gives through
// UTF-16, which replaces by the same rule; valid text passes unchanged.
TEST(Utf8Repair, AgreesWithTheWholeTextOnRandomBytes) {
  static const char kBytes[] = {'a',    '\x80', '\x82', '\x8F', '\x9F', '\xA0',
                                '\xBF', '\xC1', '\xC2', '\xC5', '\xE0', '\xE2',
                                '\xED', '\xF0', '\xF4', '\xF5', '\xFF'};
  std::mt19937 random(7);
  for (int round = 0; round < 3000; ++round) {
    std::string text(random() % 60, 'a');
    for (char& c : text)
      c = kBytes[random() % sizeof kBytes];
    const size_t piece = 1 + random() % 8;
    SCOPED_TRACE(testing::PrintToString(text) + " piece " +
                 std::to_string(piece));
    const std::string want = common::Utf16ToUtf8(common::Utf8ToUtf16(text));
    ASSERT_EQ(want, Repaired(text, piece));
    ASSERT_LE(want.size(), 3 * text.size());
    if (common::IsValidUtf8(text)) {
      ASSERT_EQ(text, want);
    }
  }
}

std::string Le(std::u16string_view units) {
  std::string bytes;
  for (char16_t u : units) {
    bytes.push_back(static_cast<char>(u & 0xFF));
    bytes.push_back(static_cast<char>(u >> 8));
  }
  return bytes;
}

TEST(Utf16BytesToUtf8, Cases) {
  static const struct {
    std::u16string_view units;
    std::string_view want;
  } kCases[] = {
      {u"", ""},
      {u"A\u0141", "A\xC5\x81"},
      {std::u16string_view(u"\0B", 2), std::string_view("\0B", 2)},
      {u"\u4E2D", "\xE4\xB8\xAD"},
      {u"\U0001F600", "\xF0\x9F\x98\x80"},
      {u"\xD83D"
       u"A",
       "\xEF\xBF\xBD"
       "A"},                                          // high surrogate alone
      {u"A\xDE00", "A\xEF\xBF\xBD"},                  // low surrogate alone
      {u"\xDE00\xD83D", "\xEF\xBF\xBD\xEF\xBF\xBD"},  // pair in wrong order
      {u"\xD83D", "\xEF\xBF\xBD"},                    // cut by the end
  };
  for (const auto& c : kCases) {
    const std::string le = Le(c.units);
    SCOPED_TRACE(testing::PrintToString(le));
    EXPECT_EQ(c.want, common::Utf16BytesToUtf8(le, false));
    std::string be = le;
    for (size_t i = 0; i + 1 < be.size(); i += 2)
      std::swap(be[i], be[i + 1]);
    EXPECT_EQ(c.want, common::Utf16BytesToUtf8(be, true));
    EXPECT_EQ(c.want, common::Utf16ToUtf8(c.units));
  }
}

TEST(Utf16BytesToUtf8, OddLastByteIgnored) {
  EXPECT_EQ("A", common::Utf16BytesToUtf8(std::string_view("A\0B", 3), false));
  EXPECT_EQ("A", common::Utf16BytesToUtf8(std::string_view("\0AB", 3), true));
  EXPECT_EQ("", common::Utf16BytesToUtf8("A", true));
}

TEST(Utf8ToUtf16, Cases) {
  static const struct {
    std::string_view text;
    std::u16string_view want;
  } kCases[] = {
      {"", u""},
      {"a\xC5\x81\xE4\xB8\xAD\xF0\x9F\x98\x80", u"a\u0141\u4E2D\U0001F600"},
      {"a\xFF"
       "b",
       u"a\xFFFD"
       u"b"},
      {"\xC0\xAF", u"\xFFFD\xFFFD"},
      {"\xED\xA0\x80", u"\xFFFD\xFFFD\xFFFD"},
      {"x\xC3", u"x\xFFFD"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.text)));
    EXPECT_EQ(std::u16string(c.want), common::Utf8ToUtf16(c.text));
  }
}

}  // namespace
