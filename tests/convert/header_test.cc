// tests/convert/header_test.cc
#include "convert/header.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "common/error.h"
#include "roz/tokenizer.h"
#include "srj/document.h"

namespace convert {
namespace {

// Appended() cuts by this length without comparing the text, so it must match what a new document
// begins with.
constexpr std::string_view kStart = "wersja mrj 1 utf8 tab 0\r\n\r\n";
// Follows every header line that converts, even one that gives no info line.
constexpr std::string_view kFormats =
    "format\tpunkt\tnazwa\tprz\todj\twlasc\r\n"
    "format\tpociag\tnumer\twlasc\r\n"
    "\r\n";

// Converts header lines one after another, as the line loop would, and
// keeps what they appended after the document's first two lines.
class HeaderTest : public ::testing::Test {
 protected:
  // All four members live on between calls, so a second line sees the header left by the first. A
  // line that is too short throws in ReadHeader, before anything is written.
  void Convert(std::string_view line) {
    tokens_.Tokenize(line);
    ReadHeader(tokens_, header_);
    WriteHeader(header_, S_, SRJ_);
  }

  // "kind: message" of the error a line raises, or "no error".
  std::string ErrorOf(std::string_view line) {
    try {
      Convert(line);
    } catch (const common::AppError& e) {
      return e.kind() + ": " + e.what();
    }
    return "no error";
  }

  std::string Appended() const {
    return std::string(SRJ_.text().substr(kStart.size()));
  }

  roz::TokenList tokens_;
  THeader header_;
  srj::PropertyList S_;
  srj::Document SRJ_;
};

TEST_F(HeaderTest, FullHeaderGivesInfoAndFormatLines) {
  Convert("info Posterunek_A 01.02.2024 Autor_1 Opis");
  EXPECT_EQ(
      "info\tpost=Posterunek A\tautor=Autor 1\trok=2024\tddatap=2024.02.01"
      "\topis=Opis\r\n\r\n" +
          std::string(kFormats),
      Appended());
  // The fields already hold decoded values: underscores are spaces, and the date is turned round
  // to year, month, day.
  EXPECT_EQ("Posterunek A", header_.ROZPOST);
  EXPECT_EQ("2024", header_.ROZROK);
  EXPECT_EQ("Autor 1", header_.ROZAUTOR);
  EXPECT_EQ("Opis", header_.ROZOPIS);
  EXPECT_EQ("2024.02.01", header_.ROZDATAPT);
}

// A token of exactly 10 bytes is taken as a full date by position: bytes 0-1 are the day, 3-4 the
// month, 6-9 the year. So "ab_cd_efgh" gives the year "efgh" and the date "efgh.cd.ab". A token of
// another length becomes the year as a whole, and "none" leaves it empty.
TEST_F(HeaderTest, DateToken) {
  static const struct {
    const char* date;
    const char* rok;
    const char* ddatap;
  } kCases[] = {
      {"01.02.2024", "2024", "2024.02.01"},
      {"01-02-2024", "2024", "2024.02.01"},  // separators are dropped unseen
      {"31/12/1999", "1999", "1999.12.31"},
      {"ab_cd_efgh", "efgh", "efgh.cd.ab"},  // content is not examined
      {"2024", "2024", ""},
      {"1.2.2024", "1.2.2024", ""},        // 8 bytes: not a date
      {"001.02.2024", "001.02.2024", ""},  // 11 bytes
      {"none", "", ""},
      {"_1.02.2024", "2024", "2024.02. 1"},  // 10 bytes after decoding
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.date);
    // Without a fresh header the full date of an earlier case would stay: "2024" would still show
    // "efgh.cd.ab".
    THeader fresh;
    header_ = fresh;
    Convert(std::string("info P ") + c.date + " A O");
    EXPECT_EQ(c.rok, header_.ROZROK);
    EXPECT_EQ(c.ddatap, header_.ROZDATAPT);
  }
}

// Each line replaces the year, but only a full date replaces ROZDATAPT. The second line therefore
// has rok=2025 beside a date in 2024, and the third, all "none", still gets an info line for the
// kept date alone.
TEST_F(HeaderTest, EarlierDateIsKeptAndWrittenAgain) {
  Convert("info P 01.02.2024 A O");
  Convert("info Q 2025 B none");
  Convert("info none none none none");
  EXPECT_EQ(
      "info\tpost=P\tautor=A\trok=2024\tddatap=2024.02.01\topis=O\r\n\r\n" +
          std::string(kFormats) +
          "info\tpost=Q\tautor=B\trok=2025\tddatap=2024.02.01\r\n\r\n" +
          std::string(kFormats) + "info\tddatap=2024.02.01\r\n\r\n" +
          std::string(kFormats),
      Appended());
}

TEST_F(HeaderTest, EmptyValuesSkipTheirProperties) {
  static const struct {
    const char* line;
    // Given without its line end and the blank line after it, which are added below only when an
    // info line is expected.
    const char* info;  // "" when no info line is written
  } kCases[] = {
      {"info none none none none", ""},
      {"info P none none none", "info\tpost=P"},
      {"info none none A none", "info\tautor=A"},
      {"info none 2024 none none", "info\trok=2024"},
      {"info none none none O", "info\topis=O"},
      // Tokens after the fourth value are ignored.
      {"info P 2024 A O extra 1 2", "info\tpost=P\tautor=A\trok=2024\topis=O"},
      // Tabs and "=" belong to the value and go out as they are.
      {"info a\tb x=y A O", "info\tpost=a\tb\tautor=A\trok=x=y\topis=O"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.line);
    // Both are replaced, since the document would keep the output of earlier cases and the header
    // could keep a date.
    SRJ_ = srj::Document();
    header_ = THeader();
    Convert(c.line);
    std::string want = c.info;
    if (!want.empty()) {
      want += "\r\n\r\n";
    }
    EXPECT_EQ(want + std::string(kFormats), Appended());
  }
}

TEST_F(HeaderTest, PropertyListIsRebuiltFromEmpty) {
  // The list is only working space for WriteHeader, so a property left in it must not reach the
  // info line.
  S_.PARAM("stale", "value");
  Convert("info P none none none");
  EXPECT_EQ("info\tpost=P\r\n\r\n" + std::string(kFormats), Appended());
}

// Token 0 is "info" and the values are tokens 1 to 4, so "info P 2024", with tokens 0 to 2, is
// reported at index 3.
TEST_F(HeaderTest, ShortLineNamesTheFirstMissingToken) {
  static const struct {
    const char* line;
    const char* want;
  } kCases[] = {
      {"info", "EStringListError: List index (1) out of bounds"},
      {"info P", "EStringListError: List index (2) out of bounds"},
      {"info P 2024", "EStringListError: List index (3) out of bounds"},
      {"info P 2024 A", "EStringListError: List index (4) out of bounds"},
      {"info P 2024 A O", "no error"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(c.want, ErrorOf(c.line));
  }
}

TEST_F(HeaderTest, FailedLineAppendsNothing) {
  // The result is dropped, as only the document matters here: the date is valid, but the missing
  // token 4 stops the line before it is written.
  ErrorOf("info P 01.02.2024 A");
  EXPECT_EQ("", Appended());
}

}  // namespace
}  // namespace convert
