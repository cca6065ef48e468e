// tests/convert/integer_test.cc
#include "convert/integer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "common/error.h"

namespace convert {
namespace {

// Decimal texts must fit the signed 32-bit range, while prefixed ones may fill all 32 bits and are
// read as two's complement: "$FFFFFFFF" is -1. A minus then negates that, so "-$FFFFFFFF" is 1 and
// "-$80000000" stays INT32_MIN. Leading blanks count towards the limit of 255 bytes.
TEST(IntegerRead, ValidTexts) {
  static const struct {
    std::string text;
    int32_t want;
  } kCases[] = {
      {"0", 0},
      {"12", 12},
      {"007", 7},
      {"+5", 5},
      {"-0", 0},
      {"-15", -15},
      {"  \t12", 12},
      {"\t-3", -3},
      {"2147483647", 2147483647},
      {"-2147483648", INT32_MIN},
      {"0000000000002147483647", 2147483647},
      {"$A", 10},
      {"$ff", 255},
      {"0x10", 16},
      {"0X1f", 31},
      {"x10", 16},
      {"X10", 16},
      {"&17", 15},
      {"%101", 5},
      {"$7FFFFFFF", 2147483647},
      {"$80000000", INT32_MIN},
      {"$FFFFFFFF", -1},
      {"&37777777777", -1},
      {"%11111111111111111111111111111111", -1},
      {"-$1", -1},
      {"-$FFFFFFFF", 1},
      {"-$80000000", INT32_MIN},
      {"+$10", 16},
      {"$0000000000FF", 255},
      {std::string(254, ' ') + "7", 7},
      {std::string(255, '0'), 0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE("\"" + c.text + "\"");
    // None of the cases expects 12345, so a call that returns true without storing a result is
    // noticed.
    int32_t value = 12345;
    EXPECT_TRUE(TryReadInteger(c.text, value));
    EXPECT_EQ(c.want, value);
  }
}

// Blanks may only lead, one sign may stand only before the prefix, and a prefix needs at least one
// digit of its base. "$100000000" needs a 33rd bit, and the last two texts are 256 bytes long.
TEST(IntegerRead, InvalidTexts) {
  static const std::string kCases[] = {
      "",
      " ",
      "none",
      "-",
      "+",
      "2147483648",
      "-2147483649",
      "99999999999999999999",
      "$100000000",
      "&40000000000",
      "-$100000000",
      "0x",
      "$",
      "&",
      "%",
      "%2",
      "&8",
      "$G",
      "12a",
      "12 ",
      "1 2",
      "1.0",
      "_5",
      "- 5",
      "+-5",
      "--5",
      "$-5",
      "0$5",
      "00x10",
      "0b101",
      "12\n",
      std::string(256, '0'),
      std::string(255, ' ') + "7",
  };
  for (const std::string& text : kCases) {
    SCOPED_TRACE("\"" + text + "\"");
    int32_t value = 12345;
    // Only the result is checked; the test fixes nothing about value after a failure.
    EXPECT_FALSE(TryReadInteger(text, value));
  }
}

// "kind: message" of what ReadInteger raises, or "no error".
std::string ErrorOf(std::string_view text) {
  try {
    ReadInteger(text);
  } catch (const common::AppError& e) {
    return e.kind() + ": " + e.what();
  }
  return "no error";
}

TEST(IntegerRead, ErrorNamesTheText) {
  EXPECT_EQ(-1, ReadInteger("$FFFFFFFF"));
  EXPECT_EQ("EConvertError: \"abc\" is an invalid integer", ErrorOf("abc"));
  EXPECT_EQ("EConvertError: \"\" is an invalid integer", ErrorOf(""));
  // The text is quoted whole, with its leading space and the underscore.
  EXPECT_EQ("EConvertError: \" 1_\" is an invalid integer", ErrorOf(" 1_"));
}

}  // namespace
}  // namespace convert
