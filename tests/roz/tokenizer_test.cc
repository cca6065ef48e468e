// Tests of the ROZ line tokenizer and value decoding.
#include "roz/tokenizer.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/error.h"
#include "gtest/gtest.h"

namespace roz {
namespace {

std::vector<std::string> Tokens(std::string_view line) {
  TokenList list;
  list.Tokenize(line);
  std::vector<std::string> out;
  for (size_t i = 0; i < list.size(); ++i) {
    out.emplace_back(list.At(i));
  }
  return out;
}

TEST(Tokenizer, Cases) {
  using V = std::vector<std::string>;
  static const struct {
    std::string_view line;
    V want;
  } kCases[] = {
      {"a  b", V{"a", "b"}},
      {"   ", V{}},
      {"", V{}},
      {"  a b  ", V{"a", "b"}},
      {"a\tb", V{"a\tb"}},
      {"x 'a b' y", V{"x", "'a b'", "y"}},
      {"x 'a b y", V{"x", "'a b y"}},
      {"x \"a 'b\" y", V{"x", "\"a 'b\"", "y"}},
      {"x 'a''b c' y", V{"x", "'a''b c'", "y"}},
      {"a'b c'd e", V{"a'b c'd", "e"}},
      {std::string_view("a b\0c d", 7), V{"a", "b"}},
      {std::string_view("\0a", 2), V{}},
      {"a\rb\nc", V{"a", "b", "c"}},
      {"info: x", V{"info:", "x"}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(c.line));
    EXPECT_EQ(c.want, Tokens(c.line));
  }
}

// Lines are scanned eight bytes at a time: separators, NULs and quotes
// on both sides of each eight-byte boundary, at the line's last byte, and
// bytes that share low bits with a separator or quote but are none.
TEST(Tokenizer, BlockBoundaries) {
  using V = std::vector<std::string>;
  static const struct {
    std::string_view line;
    V want;
  } kCases[] = {
      {"abcdefg", V{"abcdefg"}},
      {"abcdefgh", V{"abcdefgh"}},
      {"abcdefghi", V{"abcdefghi"}},
      {"abcdefg hijklmn", V{"abcdefg", "hijklmn"}},
      {"abcdefgh ijklmno", V{"abcdefgh", "ijklmno"}},
      {"abcdefghijklmno p", V{"abcdefghijklmno", "p"}},
      {"abcdefghijklmnop q", V{"abcdefghijklmnop", "q"}},
      {"abcdefg ", V{"abcdefg"}},
      {"abcdefgh ", V{"abcdefgh"}},
      {"       a", V{"a"}},
      {"        a", V{"a"}},
      {"a b c d e f g h i j",
       V{"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"}},
      {std::string_view("abcdefg\0 x", 10), V{"abcdefg"}},
      {std::string_view("abcdefgh\0 x", 11), V{"abcdefgh"}},
      {std::string_view("abc defgh\0", 10), V{"abc", "defgh"}},
      {std::string_view("abcdefg\0", 8), V{"abcdefg"}},
      {"abcdef 'h i'", V{"abcdef", "'h i'"}},
      {"abcdefg 'h i'", V{"abcdefg", "'h i'"}},
      {"abcdefgh' i'", V{"abcdefgh' i'"}},
      {"ab cd ef gh ij kl \"m n\" o",
       V{"ab", "cd", "ef", "gh", "ij", "kl", "\"m n\"", "o"}},
      // A NUL inside quotes still ends the line.
      {std::string_view("ab 'c d\0e' f", 12), V{"ab", "'c d"}},
      {std::string_view("abcdefghij 'c d\0e' f", 20), V{"abcdefghij", "'c d"}},
      // A NUL before a later quote ends the line first.
      {std::string_view("a\0b 'c d'", 9), V{"a"}},
      // Other low bytes are parts of tokens.
      {"a!b#c$d%e&f\tg\x01h i", V{"a!b#c$d%e&f\tg\x01h", "i"}},
      // High bytes whose low seven bits are a space, CR, LF, NUL or quote.
      {"\xA0\x8D\x8A\x80\xA2\xA7\xA0\xA0 \xA0",
       V{"\xA0\x8D\x8A\x80\xA2\xA7\xA0\xA0", "\xA0"}},
      {"Kraków Główny", V{"Kraków", "Główny"}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(c.line));
    EXPECT_EQ(c.want, Tokens(c.line));
  }
}

// The rules byte by byte, as plainly as they can be written.
std::vector<std::string> ReferenceTokens(std::string_view line) {
  std::vector<std::string> out;
  line = line.substr(0, line.find('\0'));
  std::string token;
  bool in_token = false;
  char quote = 0;
  for (size_t c = 0; c < line.size(); ++c) {
    const char ch = line[c];
    if (quote == 0 && (ch == ' ' || ch == '\r' || ch == '\n')) {
      if (in_token) {
        out.push_back(token);
      }
      token.clear();
      in_token = false;
      continue;
    }
    token.push_back(ch);
    in_token = true;
    if (quote == 0 && (ch == '"' || ch == '\'')) {
      quote = ch;
    } else if (quote != 0 && ch == quote) {
      if (c + 1 < line.size() && line[c + 1] == quote) {
        token.push_back(line[++c]);
      } else {
        quote = 0;
      }
    }
  }
  if (in_token) {
    out.push_back(token);
  }
  return out;
}

// Also checks the "_" mark of every token; "^" is the byte a borrow in the
// word-wide search for "_" can wrongly flag.
TEST(Tokenizer, AgreesWithTheRulesOnMadeUpLines) {
  static constexpr char kBytes[] = {
      'a',  'b', ' ',    ' ',    ' ',    '"', '\'', '\0', '\r', '\n',
      '\t', '$', '\xA0', '\x8D', '\xA2', 'z', '_',  '^',  '_',  '\xDF'};
  uint32_t state = 12345;
  auto next = [&state] {
    state = state * 1103515245u + 12345u;
    return state >> 16;
  };
  TokenList list;
  for (int round = 0; round < 20000; ++round) {
    std::string line(next() % 41, 'x');
    for (char& ch : line) {
      // Quotes and NULs rarer, so that the long lines keep some plain runs.
      const uint32_t pick = next() % 128;
      ch = pick < sizeof kBytes ? kBytes[pick]
                                : static_cast<char>('a' + pick % 26);
    }
    SCOPED_TRACE(line);
    list.Tokenize(line);
    std::vector<std::string> got;
    for (size_t i = 0; i < list.size(); ++i) {
      got.emplace_back(list.At(i));
    }
    std::vector<std::string> want = ReferenceTokens(line);
    ASSERT_EQ(want, got);
    // With a limit: the first tokens, the same, and no room for more.
    const size_t limit = static_cast<size_t>(round % 6) + 1;
    TokenList limited;
    limited.Tokenize(line, limit);
    got.resize(limited.size());
    for (size_t i = 0; i < limited.size(); ++i)
      got[i] = limited.At(i);
    if (want.size() > limit)
      want.resize(limit);
    ASSERT_EQ(want, got);
    ASSERT_LE(limited.capacity(), limit);
  }
}

TEST(Tokenizer, BlockMasksAgreeWithThePlainOnes) {
  // The first six are common in lines; the others make a block rare.
  static constexpr char kBytes[] = {' ',  '_',  'a',    '\x80', '\xFF',
                                    '^',  '\r', '\n',   '"',    '\'',
                                    '\0', '\t', '\x0D', '\x0E', '\x01'};
  uint32_t state = 99;
  const auto next = [&state](uint32_t n) {
    state = state * 1103515245u + 12345u;
    return (state >> 16) % n;
  };
  for (int round = 0; round < 3000; ++round) {
    char block[64];
    // Common bytes only, or with one other byte somewhere, or any.
    const uint32_t kinds = round % 3 == 2 ? sizeof kBytes : 6;
    for (char& ch : block)
      ch = kBytes[next(kinds)];
    if (round % 3 == 1)
      block[next(64)] = kBytes[6 + next(sizeof kBytes - 6)];
    const internal::BlockMasks want = internal::ClassifyScalar(block);
    const internal::BlockMasks got = internal::Classify(block);
    ASSERT_EQ(want.separators, got.separators);
    ASSERT_EQ(want.special, got.special);
  }
}

// Lines longer than a block: runs of letters and spaces as train lines
// have them, now and then two spaces, a quote, a NUL or a line end.
TEST(Tokenizer, AgreesWithTheRulesOnLongLines) {
  static constexpr char kRare[] = {' ', '"', '\'', '\0', '\r', '\n', '_'};
  uint32_t state = 4321;
  const auto next = [&state](uint32_t n) {
    state = state * 1103515245u + 12345u;
    return (state >> 16) % n;
  };
  TokenList list;
  for (int round = 0; round < 5000; ++round) {
    std::string line(next(300), 'x');
    const uint32_t rare_every = 20 + next(2000);
    for (char& ch : line) {
      const uint32_t pick = next(rare_every);
      ch = pick < sizeof kRare ? kRare[pick]
           : pick % 6 == 0     ? ' '
                               : static_cast<char>('a' + pick % 26);
    }
    SCOPED_TRACE(line);
    const size_t limit = round % 3 == 0 ? SIZE_MAX : next(60) + 1;
    list.Tokenize(line, limit);
    std::vector<std::string> want = ReferenceTokens(line);
    if (want.size() > limit)
      want.resize(limit);
    std::vector<std::string> got;
    for (size_t i = 0; i < list.size(); ++i)
      got.emplace_back(list.At(i));
    ASSERT_EQ(want, got);
  }
}

TEST(BlanksToSpaces, AgreesWithThePlainOneOnEverySize) {
  uint32_t state = 77;
  const auto next = [&state](uint32_t n) {
    state = state * 1103515245u + 12345u;
    return (state >> 16) % n;
  };
  for (size_t size = 0; size <= 80; ++size) {
    for (int round = 0; round < 20; ++round) {
      // Text with "_" and spaces, and 16 bytes after it that are the
      // caller's.
      std::string text(size + 16, 'x');
      for (char& ch : text)
        ch = "_ a\xDF"[next(4)];
      std::string want = text;
      BlanksToSpacesScalar(want.data(), size);
      std::string got = text;
      BlanksToSpaces(got.data(), size);
      ASSERT_EQ(want.substr(0, size), got.substr(0, size)) << size;
      // After the text, at most a "_" turned into a space.
      for (size_t i = size; i < text.size(); ++i)
        ASSERT_TRUE(got[i] == text[i] || (text[i] == '_' && got[i] == ' '));
    }
  }
}

TEST(Tokenizer, ReusedListKeepsNothingAndIndexIsChecked) {
  TokenList list;
  list.Tokenize("a b c");
  list.Tokenize("d");
  ASSERT_EQ(1u, list.size());
  EXPECT_EQ("d", list.At(0));
  try {
    list.At(1);
    FAIL() << "no error";
  } catch (const common::AppError& e) {
    EXPECT_EQ("EStringListError: List index (1) out of bounds",
              e.kind() + ": " + e.what());
  }
}

TEST(Decstr, Cases) {
  static const struct {
    const char* raw;
    const char* want;
  } kCases[] = {
      {"none", ""},       {"None", "None"},     {"a_b_c", "a b c"},
      {"none_", "none "}, {"_none", " none"},   {"__", "  "},
      {"", ""},           {"Kraków", "Kraków"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.raw);
    EXPECT_EQ(c.want, DECSTR(c.raw));
    std::string reused = "left over";
    DECSTR(c.raw, reused);
    EXPECT_EQ(c.want, reused);
  }
}

}  // namespace
}  // namespace roz
