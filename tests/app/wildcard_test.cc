// tests/app/wildcard_test.cc: where a pattern on the command line is cut,
// what it matches, and what the arguments become, with file names made up
// by the test.
#include "app/base/wildcard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "app/base/command_line.h"
#include "common/utf.h"

namespace {

using app::base::CommandLineItem;
using Names = std::vector<std::u16string>;
using Strings = std::vector<std::string>;

// Takes a to z to A to Z by subtracting 32, so "a" (97) becomes "A" (65); every other unit, such
// as "-" (45) or half of a surrogate pair, comes back unchanged.
char16_t AsciiUpper(char16_t c) {
  return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c;
}

// Folders by their folder part; letters compared as Windows does for
// ASCII: upper case first, then unit by unit.
class FakeFileNames : public app::base::FileNames {
 public:
  // Keyed by the exact text of the folder part, its separator included, so "dane/" and "dane\"
  // would be two folders.
  std::map<std::string, Names> folders;
  // Each folder asked for, in order. Mutable because Files() is const.
  mutable Strings listed;

  // The request is recorded before the lookup, so a folder that is not in the map shows up in the
  // list too and gives no names.
  Names Files(const std::string& folder) const override {
    listed.push_back(folder);
    const auto found = folders.find(folder);
    return found == folders.end() ? Names() : found->second;
  }

  // When one name is the beginning of the other, the shorter comes first; 0 means equal but for
  // ASCII case.
  int Compare(std::u16string_view a, std::u16string_view b) const override {
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
      if (AsciiUpper(a[i]) != AsciiUpper(b[i])) {
        return AsciiUpper(a[i]) < AsciiUpper(b[i]) ? -1 : 1;
      }
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
  }

  // "a.roz" and "A.roz" tie here, so the fixed order of the "eq\" case below, "A.roz" first
  // although it is listed last, has to come from the expansion itself.
  int Order(const std::u16string& a, const std::u16string& b) const override {
    return Compare(a, b);
  }
};

TEST(SplitWildcard, Cases) {
  static const struct {
    const char* name;
    CommandLineItem item;
    const char* folder;  // nullptr: stays as written
    const char* pattern;
  } kCases[] = {
      {"current folder", {"*.roz", {0}}, "", "*.roz"},
      {"slash kept", {"dane/*.roz", {5}}, "dane/", "*.roz"},
      {"backslash kept", {"dane\\?.roz", {5}}, "dane\\", "?.roz"},
      {"last separator", {"C:\\a/b\\x*", {8}}, "C:\\a/b\\", "x*"},
      {"drive without a folder", {"C:*.roz", {2}}, "C:", "*.roz"},
      {"no drive letter", {"1:*.roz", {2}}, "", "1:*.roz"},
      {"quoted folder", {"my dir\\*.roz", {7}}, "my dir\\", "*.roz"},
      {"long form", {"\\\\?\\C:\\d\\*.roz", {2, 9}}, "\\\\?\\C:\\d\\", "*.roz"},
      {"long form without a wildcard",
       {"\\\\?\\C:\\plan.roz", {2}},
       nullptr,
       nullptr},
      {"wildcard in the folder part", {"s*\\e.roz", {1}}, nullptr, nullptr},
      {"wildcard in a folder part only", {"dane*\\", {4}}, nullptr, nullptr},
      {"quoted pattern", {"*.roz", {}}, nullptr, nullptr},
      {"one wildcard quoted", {"a?*.roz", {2}}, nullptr, nullptr},
      {"an option", {"-*.roz", {1}}, nullptr, nullptr},
      {"no wildcard", {"plan.roz", {}}, nullptr, nullptr},
      {"empty", {"", {}}, nullptr, nullptr},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const auto split = app::base::SplitWildcard(c.item);
    // An empty folder is a real result, the current folder; only nullptr means that there is no
    // split.
    if (c.folder == nullptr) {
      EXPECT_FALSE(split.has_value());
    } else {
      // ASSERT rather than EXPECT, since the lines below read through the optional.
      ASSERT_TRUE(split.has_value());
      EXPECT_EQ(c.folder, split->folder);
      EXPECT_EQ(c.pattern, split->pattern);
    }
  }
}

// "a*b*c" fits "abcbc" only if the second "*" takes "cb", so a "*" must be able to grow after a
// first try fails. The long run of "a" without a "b" makes a matcher that tries every split of its
// stars do a great deal of work before it can say no.
TEST(MatchesWildcard, Cases) {
  static const struct {
    std::u16string pattern;
    std::u16string name;
    bool want;
  } kCases[] = {
      {u"*.roz", u"a.roz", true},
      {u"*.roz", u"B.ROZ", true},
      {u"*.roz", u".roz", true},  // "*" matches nothing too
      {u"*.roz", u"a.roz.txt", false},
      {u"*.roz", u"a.rozx", false},
      {u"*.roz", u"a.ro", false},
      {u"?.roz", u"a.roz", true},
      {u"?.roz", u"ab.roz", false},
      {u"?.roz", u".roz", false},
      {u"plan.roz", u"PLAN.ROZ", true},
      {u"plan.roz", u"plan.ro", false},
      {u"a*b*c", u"abcbc", true},
      {u"a*b*c", u"acb", false},
      {u"*a", u"aaa", true},
      {u"*aa", u"a", false},
      {u"a*", u"a", true},
      {u"**", u"x", true},
      {u"*", u"x", true},
      {u"*a*a*a*b", u"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", false},
      {u"?", u"\U0001F686", true},  // one character in two units
      {u"??", u"\U0001F686", false},
      {u"?x", u"\U0001F686x", true},
      {u"*?", u"\U0001F686", true},
      {u"*??", u"\U0001F686", false},
      {u"\U0001F686*", u"\U0001F686.roz", true},
  };
  // Needs no folders: pattern and name are both given, and this object only brings the letter
  // comparison.
  const FakeFileNames names;
  for (const auto& c : kCases) {
    SCOPED_TRACE(common::Utf16ToUtf8(c.pattern) + " " +
                 common::Utf16ToUtf8(c.name));
    EXPECT_EQ(c.want, app::base::MatchesWildcard(c.pattern, c.name, names));
  }
}

// A name from the current folder that begins with "-" gets ".\" in front, so that it cannot pass
// for an option; "dane/-y.roz" already begins with its folder and stays as it is. A pattern
// without a match remains as an argument.
TEST(ExpandWildcards, Cases) {
  FakeFileNames names;
  names.folders = {
      {"", {u"c.roz", u"a.roz", u"B.ROZ", u"-x.roz", u"notes.txt"}},
      {"dane/", {u"b.roz", u"-y.roz", u"a.roz"}},
      {"C:", {u"z.roz"}},
      {"my dir\\", {u"k.roz"}},
      {"eq\\", {u"b.roz", u"a.roz", u"A.roz"}},
  };
  static const struct {
    const char* line;
    Strings want;
  } kCases[] = {
      {"p *.roz", {".\\-x.roz", "a.roz", "B.ROZ", "c.roz"}},
      {"p ?.roz", {"a.roz", "B.ROZ", "c.roz"}},
      {"p dane/*.roz", {"dane/-y.roz", "dane/a.roz", "dane/b.roz"}},
      {"p C:*", {"C:z.roz"}},
      {"p \"my dir\"\\*.roz", {"my dir\\k.roz"}},
      {"p eq\\*", {"eq\\A.roz", "eq\\a.roz", "eq\\b.roz"}},
      {"p n*", {"notes.txt"}},
      {"p q*.roz", {"q*.roz"}},
      {"p q*.roz a.roz", {"q*.roz", "a.roz"}},
      {"p \"*.roz\"", {"*.roz"}},
      {"p -*.roz", {"-*.roz"}},
      {"p d*\\*.roz", {"d*\\*.roz"}},
      {"p x*\\*.roz", {"x*\\*.roz"}},
      {"p a.roz n* -h \"\"", {"a.roz", "notes.txt", "-h", ""}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.line);
    auto items = app::base::SplitCommandLineItems(c.line);
    // The first item is the program name "p", which is no argument to expand.
    items.erase(items.begin());
    EXPECT_EQ(c.want, app::base::ExpandWildcards(items, names));
  }
  // A pattern that stays as written is not looked up at all.
  names.listed.clear();
  // No program name here, so all three items are patterns: one quoted, one with a wildcard in its
  // folder part, one that begins like an option. Only the recorded lookups matter, not the result.
  app::base::ExpandWildcards(
      app::base::SplitCommandLineItems("\"*.roz\" d*\\*.roz -*"), names);
  EXPECT_EQ(Strings(), names.listed);
}

}  // namespace
