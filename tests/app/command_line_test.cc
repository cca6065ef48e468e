// tests/app/command_line_test.cc
#include "app/base/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Outside quotes, the space and the control bytes in these cases split items; inside quotes they
// are content. A doubled quote adds no character and leaves the quoting as it was. In p """a b"
// the first two quotes cancel out and the third opens, so the space is kept and the item is "a b".
TEST(SplitCommandLine, Cases) {
  using Items = std::vector<std::string>;
  static const struct {
    const char* name;
    // Some literals are broken right after a hex escape because the escape takes in every hex
    // digit that follows: "\x82ady" written whole would read 82ad as one number.
    std::string line;
    // The program name counts as the first item, so only a line without any items expects an empty
    // list.
    Items want;
  } kCases[] = {
      {"empty line", "", {}},
      {"separators only", " \t ", {}},
      {"program only", "mirtalon.exe", {"mirtalon.exe"}},
      {"a b", "p a b", {"p", "a", "b"}},
      {"runs of separators", "  p   a  b  ", {"p", "a", "b"}},
      {"quoted program with spaces",
       "\"C:\\Program Files\\mirtalon.exe\" plan.roz",
       {"C:\\Program Files\\mirtalon.exe", "plan.roz"}},
      {"quoted spaces and Polish letters",
       "p \"C:\\Rozk\xC5\x82"
       "ady\\Krak\xC3\xB3w G\xC5\x82\xC3\xB3wny.roz\"",
       {"p",
        "C:\\Rozk\xC5\x82"
        "ady\\Krak\xC3\xB3w G\xC5\x82\xC3\xB3wny.roz"}},
      {"quotes inside an item", "p a\" b \"c", {"p", "a b c"}},
      {"empty argument", "p \"\"", {"p", ""}},
      {"empty argument between others", "p \"\" x", {"p", "", "x"}},
      {"two empty arguments", "p \"\" \"\"", {"p", "", ""}},
      {"lone quote opens an empty item", "p \"", {"p", ""}},
      {"doubled quote outside quotes", "p a\"\"b c", {"p", "ab", "c"}},
      {"doubled quote inside quotes", "p \"a\"\"b c\"", {"p", "ab c"}},
      {"doubled quote does not switch", "p \"\"a b", {"p", "a", "b"}},
      {"three quotes switch once", "p \"\"\"a b\"", {"p", "a b"}},
      {"tab separates", "p\ta\tb", {"p", "a", "b"}},
      {"control bytes separate",
       "p\x01"
       "a\x1F"
       "b\rc\nd",
       {"p", "a", "b", "c", "d"}},
      {"control bytes kept inside quotes",
       "p \"a\tb\x01"
       "c\"",
       {"p",
        "a\tb\x01"
        "c"}},
      {"byte 33 and up are content",
       "p !a \x7F\xC5\x82",
       {"p", "!a", "\x7F\xC5\x82"}},
      {"backslash before quote is literal", "p a\\\"b c\"", {"p", "a\\b c"}},
      {"trailing backslash in quotes",
       "p \"C:\\dir\\\" x",
       {"p", "C:\\dir\\", "x"}},
      {"double backslash", "p a\\\\b", {"p", "a\\\\b"}},
      {"unclosed quote runs to the end", "p \"a b", {"p", "a b"}},
      {"options", "p -h --help=1", {"p", "-h", "--help=1"}},
  };
  for (const auto& c : kCases) {
    // A failed EXPECT does not stop the loop, so the name tells which case a message belongs to.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.want, app::base::SplitCommandLine(c.line));
  }
}

// Where "*" and "?" stood outside double quotes, as offsets in the text.
TEST(SplitCommandLineItems, UnquotedWildcards) {
  using Offsets = std::vector<size_t>;
  static const struct {
    const char* line;
    const char* text;
    // Offsets count in the item's text after its quotes are gone: in "my dir"\*.roz the star is
    // the tenth byte as typed, but stands at 7 in my dir\*.roz.
    Offsets wildcards;
  } kCases[] = {
      {"p *.roz", "*.roz", {0}},
      {"p a?c*", "a?c*", {1, 3}},
      {"p \"*.roz\"", "*.roz", {}},
      {"p \"my dir\"\\*.roz", "my dir\\*.roz", {7}},
      {"p \"a*\"b?", "a*b?", {3}},
      {"p a\"\"*", "a*", {1}},     // a doubled quote switches nothing
      {"p \"a\"\"*\"", "a*", {}},  // nor inside quotes
      // A quoted folder, then a pattern of its own.
      {"p \"C:\\dane\\\" *.roz", "C:\\dane\\", {}},
      {"p \\\\?\\C:\\*", "\\\\?\\C:\\*", {2, 7}},
      {"p plan.roz", "plan.roz", {}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.line);
    const auto items = app::base::SplitCommandLineItems(c.line);
    // Item 0 is the program and item 1 the one compared. With fewer than two items the test ends
    // here, before items[1] would read past the end.
    ASSERT_LE(2u, items.size());
    EXPECT_EQ(c.text, items[1].text);
    EXPECT_EQ(c.wildcards, items[1].unquoted_wildcards);
  }
  // The star is byte 4 of the line but byte 0 of the third item, so each item's offsets start from
  // its own text.
  EXPECT_EQ((Offsets{0}),
            app::base::SplitCommandLineItems("p x *")[2].unquoted_wildcards);
}

}  // namespace
