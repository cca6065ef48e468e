// Tests of the ROZ line tokenizer and value decoding.
#include "roz/tokenizer.h"

#include <string>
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
      {"none", ""},       {"None", "None"},   {"a_b_c", "a b c"},
      {"none_", "none "}, {"_none", " none"}, {"__", "  "},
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
