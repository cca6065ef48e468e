// tests/srj/document_test.cc
#include "srj/document.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace srj {
namespace {

TEST(DocumentTest, StartsWithVersionLineAndEmptyLine) {
  Document document;
  EXPECT_EQ("wersja mrj 1 utf8 tab 0\r\n\r\n", document.text());
  EXPECT_EQ(2u, document.line_count());
}

// Parts are joined with nothing between them, so the tabs are passed as parts and an empty part
// leaves two tabs side by side. An empty text and an empty list both give a bare CR LF.
TEST(DocumentTest, AppendLineWritesPartsThenCrLf) {
  Document document;
  document.AppendLine("pociag\t1");
  document.AppendLine({"Kraków", "\t", "", "\t07:05:00"});
  document.AppendLine("");
  document.AppendLine({});
  EXPECT_EQ(
      "wersja mrj 1 utf8 tab 0\r\n\r\n"
      "pociag\t1\r\nKraków\t\t07:05:00\r\n\r\n\r\n",
      document.text());
  // Two lines from the start of the document and one for each of the four calls.
  EXPECT_EQ(6u, document.line_count());
}

// The text moves to larger room many times, once from a reserved size;
// every byte must come along.
TEST(DocumentTest, GrowingKeepsEveryByte) {
  Document document;
  std::string want = "wersja mrj 1 utf8 tab 0\r\n\r\n";
  for (size_t i = 0; i < 3000; ++i) {
    // Lengths run from 0 to 299 and the letter changes with each line, so lost or shifted bytes
    // show up.
    const std::string part(i % 300, static_cast<char>('a' + i % 26));
    document.AppendLine({part, std::string_view(), "\t", part});
    want += part + "\t" + part + "\r\n";
    if (i == 1000) {
      // Asks for only 10 bytes beyond the text so far; the next line, with i at 1001, takes 2 *
      // 101 + 3 = 205, so growth is also tried right after a reserve.
      document.Reserve(want.size() + 10);
    }
  }
  EXPECT_EQ(want, document.text());
  EXPECT_EQ(3002u, document.line_count());
}

TEST(PropertyListTest, PARAM) {
  PropertyList S;
  EXPECT_TRUE(S.empty());
  S.PARAM("dni", "");
  // An empty value drops its key too, so the list still counts as empty.
  EXPECT_TRUE(S.empty());
  S.PARAM("rodz", "EIC");
  S.PARAM("nazwa", "");
  S.PARAM("opis", "a\tb=c");  // written as it comes: nothing is escaped
  S.PARAM("x", " ");
  // A tab goes before every pair, the first included; "nazwa" is missing, while the single space
  // of "x" is a value and stays.
  EXPECT_EQ("\trodz=EIC\topis=a\tb=c\tx= ", S.text());
  S.Clear();
  EXPECT_TRUE(S.empty());
  S.PARAM("kolor", "255,0,0");
  EXPECT_EQ("\tkolor=255,0,0", S.text());
}

// An ending of .roz in any letter case is replaced if the path is longer than those 4 bytes;
// otherwise .srj is added after the full name, even after another .srj.
TEST(OutputNameTest, Cases) {
  static const struct {
    const char* input;
    const char* want;
  } kCases[] = {
      {"plan.roz", "plan.srj"},
      {"plan.ROZ", "plan.srj"},
      {"plan.Roz", "plan.srj"},
      {"plan.rOz", "plan.srj"},
      {"plan.txt", "plan.txt.srj"},
      {"plan", "plan.srj"},
      {"plan.roz.bak", "plan.roz.bak.srj"},
      {"plan.srj", "plan.srj.srj"},
      {".roz", ".roz.srj"},  // 4 bytes: too short to lose its extension
      {"a.roz", "a.srj"},
      {"xroz", "xroz.srj"},
      {"", ".srj"},
      {"/home/kp/rozklady/plan.roz", "/home/kp/rozklady/plan.srj"},
      {"C:\\Rozkłady\\Łódź.ROZ", "C:\\Rozkłady\\Łódź.srj"},
      {"dir.roz/plan", "dir.roz/plan.srj"},
      {"dir/.roz", "dir/.srj"},  // the whole path counts, not the name
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(c.want, OutputName(c.input));
  }
}

}  // namespace
}  // namespace srj
