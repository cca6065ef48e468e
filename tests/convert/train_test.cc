// tests/convert/train_test.cc
#include "convert/train.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "common/error.h"
#include "roz/line_reader.h"
#include "roz/tokenizer.h"
#include "tests/convert/train_line.h"

namespace convert {
namespace {

// Reads train lines into one record, as the line loop does.
class TrainTest : public ::testing::Test {
 protected:
  // Reads \a line; returns "kind: message" of the error raised, or
  // "no error".
  std::string Read(const TrainLine& line) {
    // The line with the bytes after it that a line from the reader has.
    const std::string text = line.Text();
    // The text is a member, not a local, so the bytes that the tokenizer is given a view of stay
    // in place after Read returns.
    text_ = text + std::string(roz::kLineSlack, '\0');
    // The view stops at the end of the line, so the zero bytes after it are there to be read past
    // the end but do not count as part of the last token.
    tokens_.Tokenize(std::string_view(text_).substr(0, text.size()));
    try {
      ReadTrain(tokens_, train_);
    } catch (const common::AppError& e) {
      // Only AppError becomes text; an exception of another type leaves Read and fails the test.
      // Kind and message are joined so that one comparison checks both, as in "EConvertError: "x"
      // is an invalid integer".
      return e.kind() + ": " + e.what();
    }
    return "no error";
  }

  std::string text_;
  roz::TokenList tokens_;
  // Each Read of a test fills this same record, so a value left from an earlier line can show up
  // in a later check. GoogleTest builds a new fixture, and so a new record, for each test.
  TPociagROZ train_;
};

// Each decoded column lands in its own field, "_" turned to a space and
// "none" to the empty value; other values are kept as written.
TEST_F(TrainTest, DecodedColumnsFillTheirFields) {
  using Field = Value TPociagROZ::*;
  // Columns 1, 38, 39 and 46 (flags) and 11 and 28 (integers) are not decoded and have their own
  // tests; 14, 19, 20 and 22 have no field. The tokens avoid the special rules of some columns: "v
  // 18" has four bytes, so no seconds are added, and "v 8" is no integer, so it is not normalised.
  // Only 24 and 25 differ, with a capital "V".
  static const struct {
    size_t index;
    Field field;
    const char* want;  // for the token "v_" and the index
  } kCases[] = {
      {0, &TPociagROZ::TORY, "v 0"},
      {2, &TPociagROZ::DNI, "v 2"},
      {3, &TPociagROZ::ODJR, "v 3"},
      {4, &TPociagROZ::VWYJ, "v 4"},
      {5, &TPociagROZ::PP, "v 5"},
      {6, &TPociagROZ::POM, "v 6"},
      {7, &TPociagROZ::POP, "v 7"},
      {8, &TPociagROZ::OPMMAX, "v 8"},
      {9, &TPociagROZ::OPPMAX, "v 9"},
      {10, &TPociagROZ::NUMER, "v 10"},
      {12, &TPociagROZ::NUMER_POPRZ, "v 12"},
      {13, &TPociagROZ::ZWLOKA_POPRZ, "v 13"},
      {15, &TPociagROZ::ZESTAW, "v 15"},
      {16, &TPociagROZ::STOPS, "v 16"},
      {17, &TPociagROZ::WAIT4, "v 17"},
      {18, &TPociagROZ::ODJ, "v 18"},
      {21, &TPociagROZ::OPIS, "v 21"},
      {23, &TPociagROZ::NAZWA, "v 23"},
      {24, &TPociagROZ::JAZDAZ, "V 24"},
      {25, &TPociagROZ::JAZDADO, "V 25"},
      {26, &TPociagROZ::AZN, "v 26"},
      {27, &TPociagROZ::SYGNWJ, "v 27"},
      {29, &TPociagROZ::RODZAJ, "v 29"},
      {30, &TPociagROZ::ODJS, "v 30"},
      {31, &TPociagROZ::PRZYJ, "v 31"},
      {32, &TPociagROZ::TORSTC, "v 32"},
      {33, &TPociagROZ::PRZYJS, "v 33"},
      {34, &TPociagROZ::STCPOCZ, "v 34"},
      {35, &TPociagROZ::STCKONC, "v 35"},
      {36, &TPociagROZ::KURS, "v 36"},
      {37, &TPociagROZ::INFO, "v 37"},
      {40, &TPociagROZ::LADUNEK, "v 40"},
      {41, &TPociagROZ::UWAGIEKSP, "v 41"},
      {42, &TPociagROZ::TYPPOC, "v 42"},
      {43, &TPociagROZ::RODZAJRJ, "v 43"},
      {44, &TPociagROZ::PPSK, "v 44"},
      {45, &TPociagROZ::PTWR, "v 45"},
      {47, &TPociagROZ::POSTOJZAM, "v 47"},
      {48, &TPociagROZ::TYPPOST, "v 48"},
  };
  // Columns 47 and 48 lie past the 47 base tokens, so Set lengthens the line for them; for 48 it
  // also puts the filler "c" in column 47.
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.index);
    // A plain value is taken as written; the field switches between such
    // values and decoded ones from line to line.
    const std::string plain = "W" + std::to_string(c.index);
    ASSERT_EQ("no error", Read(TrainLine().Set(c.index, plain)));
    EXPECT_EQ(plain, train_.*c.field);
    ASSERT_EQ("no error",
              Read(TrainLine().Set(c.index, "v_" + std::to_string(c.index))));
    EXPECT_EQ(c.want, train_.*c.field);
    ASSERT_EQ("no error", Read(TrainLine().Set(c.index, plain)));
    EXPECT_EQ(plain, train_.*c.field);
    // The field holds the plain value at this point, so "none" has to clear it; a reader that
    // merely skipped "none" would leave "W" and the index behind.
    ASSERT_EQ("no error", Read(TrainLine().Set(c.index, "none")));
    EXPECT_EQ("", train_.*c.field);
  }
}

// A flag is true for the one-byte token "1" and nothing else. There is no number parsing ("01" is
// false), no decoding and no trimming ("1_" and a tab before the 1 are false).
TEST_F(TrainTest, FlagColumnsAreExactlyOne) {
  using Flag = bool TPociagROZ::*;
  static const struct {
    size_t index;
    Flag field;
  } kFlags[] = {
      {1, &TPociagROZ::BSZL},
      {38, &TPociagROZ::TABELA},
      {39, &TPociagROZ::SEPE},
      {46, &TPociagROZ::ROZL},
  };
  static const struct {
    const char* token;
    bool want;
  } kTokens[] = {
      {"1", true},    {"0", false},  {"01", false},   {"true", false},
      {"1.0", false}, {"1_", false}, {"none", false}, {"\t1", false},
  };
  for (const auto& f : kFlags) {
    for (const auto& t : kTokens) {
      SCOPED_TRACE(std::to_string(f.index) + " " + t.token);
      // The other flags stay "1" or "0" as the base line has them, so a
      // flag read from the wrong column shows.
      TrainLine line;
      // The flag is first read as the opposite of the wanted value, so the second read must really
      // change it. For the token "01", which wants false, the column starts as "1" and the field
      // as true.
      line.Set(f.index, t.want ? "0" : "1");
      ASSERT_EQ("no error", Read(line));
      EXPECT_EQ(!t.want, train_.*f.field);
      ASSERT_EQ("no error", Read(line.Set(f.index, t.token)));
      EXPECT_EQ(t.want, train_.*f.field);
    }
  }
}

TEST_F(TrainTest, IntegerColumnsAreReadRaw) {
  static const struct {
    const char* token;
    int32_t want;
  } kCases[] = {
      {"$A", 10}, {"-3", -3}, {"$FF", 255}, {"  0x10", 16}, {"007", 7},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.token);
    // The case goes through one integer column while the other holds 17, then the two change
    // places, so that swapped columns would be noticed.
    ASSERT_EQ("no error", Read(TrainLine().Set(11, c.token).Set(28, "17")));
    EXPECT_EQ(c.want, train_.HIER);
    EXPECT_EQ(17, train_.KOLOR);
    ASSERT_EQ("no error", Read(TrainLine().Set(28, c.token).Set(11, "17")));
    // The colour column takes the same integer syntax but turns a negative value into 0: "-3"
    // gives HIER -3 and KOLOR 0.
    EXPECT_EQ(c.want < 0 ? 0 : c.want, train_.KOLOR);
    EXPECT_EQ(17, train_.HIER);
  }
}

// Unlike column 8, these two columns raise an error for text that is no integer. The 256 zeros are
// refused for their length, as their value would fit, and 2147483648 is one more than an int32_t
// can hold.
TEST_F(TrainTest, BadIntegerColumns) {
  static const struct {
    size_t index;
    std::string token;
    std::string want;
  } kCases[] = {
      {11, "none", "EConvertError: \"none\" is an invalid integer"},
      // Not decoded: "_5" would read as " 5".
      {11, "_5", "EConvertError: \"_5\" is an invalid integer"},
      {11, std::string(256, '0'),
       "EConvertError: \"" + std::string(256, '0') +
           "\" is an invalid integer"},
      {11, "2147483648", "EConvertError: \"2147483648\" is an invalid integer"},
      {28, "none", "EConvertError: \"none\" is an invalid integer"},
      {28, "_5", "EConvertError: \"_5\" is an invalid integer"},
      {28, "12a", "EConvertError: \"12a\" is an invalid integer"},
  };
  for (const auto& c : kCases) {
    // The trace shows at most 12 bytes of the token, which keeps the 256 zeros out of the message.
    SCOPED_TRACE(std::to_string(c.index) + " " + c.token.substr(0, 12));
    EXPECT_EQ(c.want, Read(TrainLine().Set(c.index, c.token)));
  }
}

// A token that reads as an integer after decoding is replaced by its absolute value in decimal;
// other text stays as decoded, without an error. "$FFFFFFFF" wraps to -1 and so gives "1". The
// lowest value, -2147483648, has no positive counterpart in 32 bits and keeps its sign. The 300
// zeros are too long to be read as an integer and stay as they are.
TEST_F(TrainTest, MaximumSpeedNormalisation) {
  static const struct {
    std::string token;
    std::string want;
  } kCases[] = {
      {"-15", "15"},
      {"$10", "16"},
      {"007", "7"},
      {"-0", "0"},
      {"_15", "15"},  // decoded first: " 15"
      {"+2147483647", "2147483647"},
      {"-2147483647", "2147483647"},
      {"-2147483648", "-2147483648"},
      {"$80000000", "-2147483648"},
      {"-$80000000", "-2147483648"},
      {"$FFFFFFFF", "1"},
      {"12a", "12a"},
      {"2147483648", "2147483648"},
      {"none", ""},
      {"1_2", "1 2"},
      {std::string(300, '0'), std::string(300, '0')},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.token.substr(0, 12));
    ASSERT_EQ("no error", Read(TrainLine().Set(8, c.token)));
    EXPECT_EQ(c.want, train_.OPMMAX);
  }
  // Only column 8 is normalised.
  ASSERT_EQ("no error", Read(TrainLine().Set(9, "-15").Set(8, "-16")));
  EXPECT_EQ("-15", train_.OPPMAX);
  EXPECT_EQ("16", train_.OPMMAX);
}

// Valid colours run from 0 to 16777215 ($FFFFFF), both included. A value outside becomes 0 and is
// not clamped to the nearest end: 16777216 gives 0, not 16777215.
TEST_F(TrainTest, ColourRange) {
  static const struct {
    const char* token;
    int32_t want;
  } kCases[] = {
      {"0", 0},
      {"16777215", 16777215},
      {"$FFFFFF", 16777215},
      {"16777216", 0},
      {"-1", 0},
      {"$FFFFFFFF", 0},
      {"-2147483648", 0},
      {"2147483647", 0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.token);
    ASSERT_EQ("no error", Read(TrainLine().Set(28, c.token)));
    EXPECT_EQ(c.want, train_.KOLOR);
  }
}

// Only the first byte of the decoded name is raised, and only if it is an ASCII lower-case letter.
// Decoding comes first: "_a" becomes " a", whose first byte is a space, so the "a" stays small.
TEST_F(TrainTest, StationNamesGetACapitalFirstLetter) {
  static const struct {
    const char* token;
    const char* want;
  } kCases[] = {
      {"krakow", "Krakow"},
      {"Krakow", "Krakow"},
      {"a", "A"},
      {"z_b", "Z b"},
      {"\xC5\x82odz", "\xC5\x82odz"},  // a Polish first letter stays
      {"1a", "1a"},
      {"_a", " a"},
      {"none", ""},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.token);
    ASSERT_EQ("no error", Read(TrainLine().Set(24, c.token).Set(25, c.token)));
    EXPECT_EQ(c.want, train_.JAZDAZ);
    EXPECT_EQ(c.want, train_.JAZDADO);
  }
}

// The rule goes by length alone: a decoded value of exactly five bytes gets ":00" appended. "7:05"
// has four bytes and "07:05:30" eight, so both stay as they are.
TEST_F(TrainTest, FiveByteTimesGetSeconds) {
  using Field = Value TPociagROZ::*;
  static const struct {
    size_t index;
    Field field;
  } kTimes[] = {
      {18, &TPociagROZ::ODJ},
      {30, &TPociagROZ::ODJS},
      {31, &TPociagROZ::PRZYJ},
      {33, &TPociagROZ::PRZYJS},
  };
  static const struct {
    const char* token;
    const char* want;
  } kCases[] = {
      {"7:05", "7:05"},      {"07:05", "07:05:00"}, {"07:05:30", "07:05:30"},
      {"abcde", "abcde:00"},  // the content is not looked at
      {"7_:05", "7 :05:00"},  // five bytes once decoded
      {"none", ""},
  };
  for (const auto& t : kTimes) {
    for (const auto& c : kCases) {
      SCOPED_TRACE(std::to_string(t.index) + " " + c.token);
      ASSERT_EQ("no error", Read(TrainLine().Set(t.index, c.token)));
      EXPECT_EQ(c.want, train_.*t.field);
    }
  }
  // Other five-byte columns are left alone.
  ASSERT_EQ("no error", Read(TrainLine().Set(27, "07:05")));
  EXPECT_EQ("07:05", train_.SYGNWJ);
}

// The code at the end sets the carrier and is cut from the category. Here it is "mi", which must
// win over the shorter "i" that the base token "MPi" ends in; otherwise "ROkm" would remain, with
// the wrong carrier.
TEST_F(TrainTest, CategoryLosesItsCarrierCode) {
  ASSERT_EQ("no error", Read(TrainLine().Set(29, "ROkmi")));
  EXPECT_EQ("ROk", train_.RODZAJ);
  EXPECT_EQ("Rail Polska", train_.PRZEWOZNIK);
}

TEST_F(TrainTest, OptionalStopColumns) {
  // The base line ends at column 46, so both optional columns are missing here, which gives empty
  // fields and no error.
  ASSERT_EQ("no error", Read(TrainLine()));
  EXPECT_EQ("", train_.POSTOJZAM);
  EXPECT_EQ("", train_.TYPPOST);
  ASSERT_EQ("no error", Read(TrainLine().Set(47, "5")));
  EXPECT_EQ("5", train_.POSTOJZAM);
  EXPECT_EQ("", train_.TYPPOST);
  ASSERT_EQ("no error", Read(TrainLine().Set(47, "5").Set(48, "ph_1")));
  EXPECT_EQ("5", train_.POSTOJZAM);
  EXPECT_EQ("ph 1", train_.TYPPOST);
  // Setting column 60 fills columns 47 to 59 with "c", so TYPPOST reads the filler. The odd token
  // in column 60 does no harm, since columns after 48 are not read.
  ASSERT_EQ("no error", Read(TrainLine().Set(60, "$$$")));
  EXPECT_EQ("c", train_.TYPPOST);
}

// The first missing column or bad integer in reading order is the error.
TEST_F(TrainTest, FirstErrorInReadingOrder) {
  // The index in a message is that of the first column that is read and missing, which need not
  // equal the token count: 19 tokens fail at 21, as 19 and 20 are skipped. A bad integer wins over
  // a missing column after it, so 12 tokens with a bad column 11 report the integer and not index
  // 12. In the chained calls Resize comes before Set, so the bad token is placed in the already
  // cut line.
  const struct {
    const char* name;
    TrainLine line;
    const char* want;
  } kCases[] = {
      {"46 tokens", TrainLine().Resize(46),
       "EStringListError: List index (46) out of bounds"},
      {"1 token", TrainLine().Resize(1),
       "EStringListError: List index (1) out of bounds"},
      {"11 tokens", TrainLine().Resize(11),
       "EStringListError: List index (11) out of bounds"},
      // Columns 14, 19, 20 and 22 are never read.
      {"14 tokens", TrainLine().Resize(14),
       "EStringListError: List index (15) out of bounds"},
      {"15 tokens", TrainLine().Resize(15),
       "EStringListError: List index (15) out of bounds"},
      {"19 tokens", TrainLine().Resize(19),
       "EStringListError: List index (21) out of bounds"},
      {"22 tokens", TrainLine().Resize(22),
       "EStringListError: List index (23) out of bounds"},
      {"28 tokens", TrainLine().Resize(28),
       "EStringListError: List index (28) out of bounds"},
      {"20 tokens, bad HIER", TrainLine().Resize(20).Set(11, "x"),
       "EConvertError: \"x\" is an invalid integer"},
      {"30 tokens, bad KOLOR", TrainLine().Resize(30).Set(28, "y"),
       "EConvertError: \"y\" is an invalid integer"},
      {"bad HIER and KOLOR", TrainLine().Set(11, "x").Set(28, "y"),
       "EConvertError: \"x\" is an invalid integer"},
      {"bad KOLOR, 40 tokens", TrainLine().Resize(40).Set(28, "y"),
       "EConvertError: \"y\" is an invalid integer"},
      {"12 tokens, bad HIER", TrainLine().Resize(12).Set(11, "x"),
       "EConvertError: \"x\" is an invalid integer"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.want, Read(c.line));
  }
}

TEST_F(TrainTest, NothingCarriesOverToTheNextLine) {
  ASSERT_EQ("no error", Read(TrainLine().Set(47, "5").Set(48, "ph")));
  EXPECT_EQ("MP", train_.RODZAJ);
  EXPECT_EQ("PKP INTERCITY", train_.PRZEWOZNIK);
  EXPECT_EQ("ph", train_.TYPPOST);

  // This line has no columns 47 and 48, another carrier code, an empty start station, a cleared
  // flag and a speed that is no integer, so each field checked below must change from what the
  // first line left.
  ASSERT_EQ(
      "no error",
      Read(
          TrainLine().Set(29, "Os").Set(24, "none").Set(1, "0").Set(8, "abc")));
  EXPECT_EQ("", train_.POSTOJZAM);
  EXPECT_EQ("", train_.TYPPOST);
  EXPECT_EQ("O", train_.RODZAJ);
  EXPECT_EQ("PKP SKM w Trójmieście", train_.PRZEWOZNIK);
  EXPECT_EQ("", train_.JAZDAZ);
  EXPECT_FALSE(train_.BSZL);
  EXPECT_EQ("abc", train_.OPMMAX);

  // "MP" has no carrier code, so the category stays whole and the carrier must become empty
  // instead of keeping the one from the line before.
  ASSERT_EQ("no error", Read(TrainLine().Set(29, "MP")));
  EXPECT_EQ("MP", train_.RODZAJ);
  EXPECT_EQ("", train_.PRZEWOZNIK);
}

}  // namespace
}  // namespace convert
