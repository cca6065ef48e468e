// tests/convert/converter_test.cc
#include "convert/converter.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/error.h"
#include "roz/encoding.h"
#include "tests/roz/lines.h"

namespace convert {
namespace {

constexpr std::string_view kStart = "wersja mrj 1 utf8 tab 0\r\n\r\n";
constexpr std::string_view kFormats =
    "format\tpunkt\tnazwa\tprz\todj\twlasc\r\n"
    "format\tpociag\tnumer\twlasc\r\n"
    "\r\n";
// The "pociag" line of a train whose columns are all "none" (the two
// integer columns 0).
constexpr std::string_view kPlainTrain =
    "pociag\t\tkolor=0,0,0\twwrj=0\twswdr=0\trozlicz=0\tprior=0\r\n";

// A valid train line of 47 tokens: every column "none" except the integer
// columns 11 and 28, which are "0"; \a overrides set single columns (an
// index beyond 46 lengthens the line with "none" columns).
std::string TrainLine(std::vector<std::pair<size_t, std::string>> overrides) {
  std::vector<std::string> tokens(47, "none");
  tokens[11] = "0";
  tokens[28] = "0";
  for (auto& [index, value] : overrides) {
    if (index >= tokens.size()) {
      tokens.resize(index + 1, "none");
    }
    tokens[index] = std::move(value);
  }
  std::string line;
  for (const std::string& token : tokens) {
    if (!line.empty()) {
      line += ' ';
    }
    line += token;
  }
  return line;
}

// Feeds \a file to \a converter to its end, from where it asks each time.
void Feed(Converter& converter, roz::MemoryFile& file) {
  common::Want want;
  do {
    const std::string_view piece = file.Piece(want);
    want = piece.empty() ? converter.End() : converter.Feed(piece);
  } while (!want.done());
}

void Feed(Converter& converter, const std::string& bytes) {
  roz::MemoryFile file(bytes, 4096);
  Feed(converter, file);
}

std::string Appended(Converter& converter) {
  return std::string(converter.document().text().substr(kStart.size()));
}

std::string ErrorOf(Converter& converter, std::string_view line) {
  try {
    converter.ConvertLine(line);
  } catch (const common::AppError& e) {
    return e.kind() + ": " + e.what();
  }
  return "no error";
}

TEST(ConverterTest, LineDispatch) {
  const std::string plain_block = std::string(kPlainTrain) + "\t\t\r\n\r\n";
  static const struct {
    std::string line;
    std::string appended;
  } kCases[] = {
      {"", ""},
      {"     ", ""},
      {"info none none none none", std::string(kFormats)},
      {TrainLine({}), plain_block},
      // Only the exact first token "info" makes a header line: these are
      // train lines whose first column is a track.
      {TrainLine({{0, "Info"}}), plain_block},
      {TrainLine({{0, "info:"}}), plain_block},
      {TrainLine({{0, "INFO"}}), plain_block},
      {"  " + TrainLine({}) + "  ", plain_block},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.line);
    Converter converter;
    converter.ConvertLine(c.line);
    EXPECT_EQ(c.appended, Appended(converter));
  }
}

TEST(ConverterTest, LineErrorsComeFromTheRightConverter) {
  static const struct {
    const char* line;
    const char* want;
  } kCases[] = {
      // A train line reads columns 0, 1, ...; a header line reads 1 to 4.
      {"Info P 2024 A O", "EStringListError: List index (5) out of bounds"},
      {"info P 2024 A", "EStringListError: List index (4) out of bounds"},
      {"\t", "EStringListError: List index (1) out of bounds"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.line);
    Converter converter;
    EXPECT_EQ(c.want, ErrorOf(converter, c.line));
  }
}

TEST(ConverterTest, PostNameLivesAcrossLines) {
  Converter converter;
  converter.ConvertLine(TrainLine({}));
  converter.ConvertLine("info Stacja_A 2024 none none");
  converter.ConvertLine(TrainLine({}));
  converter.ConvertLine("");
  converter.ConvertLine(TrainLine({}));
  converter.ConvertLine("info Stacja_B none none none");
  converter.ConvertLine(TrainLine({}));
  EXPECT_EQ(std::string(kPlainTrain) + "\t\t\r\n\r\n" +
                "info\tpost=Stacja A\trok=2024\r\n\r\n" +
                std::string(kFormats) + std::string(kPlainTrain) +
                "Stacja A\t\t\r\n\r\n" + std::string(kPlainTrain) +
                "Stacja A\t\t\r\n\r\n" +
                // The year is set by every header line, unlike the full date.
                "info\tpost=Stacja B\r\n\r\n" + std::string(kFormats) +
                std::string(kPlainTrain) + "Stacja B\t\t\r\n\r\n",
            Appended(converter));
}

TEST(ConverterTest, TrainValuesDoNotCarryOver) {
  Converter converter;
  converter.ConvertLine("info P none none none");
  converter.ConvertLine(TrainLine({{10, "1234"},
                                   {24, "krakow"},
                                   {25, "Tarnow"},
                                   {29, "MPi"},
                                   {30, "07:05"},
                                   {33, "08:10:00"},
                                   {47, "5"},
                                   {48, "ph"}}));
  converter.ConvertLine(TrainLine({}));
  EXPECT_EQ("info\tpost=P\r\n\r\n" + std::string(kFormats) +
                "pociag\t1234\trodz=MP\tprzewoznik=PKP INTERCITY\tkolor=0,0,0"
                "\twwrj=0\twswdr=0\trozlicz=0\tprior=0\r\n"
                "Krakow\t\t07:05:00\r\n"
                "P\t\t\tpostzam=5\ttyppost=ph\r\n"
                "Tarnow\t08:10:00\t\r\n"
                "\r\n" +
                std::string(kPlainTrain) + "P\t\t\r\n\r\n",
            Appended(converter));
}

TEST(ConverterTest, FeedWalksEveryLine) {
  Converter converter;
  Feed(converter,
       "info P none none none\r\n\r\n" + TrainLine({}) + "\n" + TrainLine({}));
  EXPECT_EQ("info\tpost=P\r\n\r\n" + std::string(kFormats) +
                std::string(kPlainTrain) + "P\t\t\r\n\r\n" +
                std::string(kPlainTrain) + "P\t\t\r\n\r\n",
            Appended(converter));
}

TEST(ConverterTest, ErrorKnowsItsInputLine) {
  static const struct {
    std::string text;
    int64_t input_line;
    std::string want;
  } kCases[] = {
      // Skipped lines count: numbers are those of the loaded lines.
      {"info P none none none\r\n\r\n   \r\n" + TrainLine({}) + "\r\na b", 5,
       "EStringListError: List index (2) out of bounds"},
      {"info P 2024 A\r\n" + TrainLine({}), 1,
       "EStringListError: List index (4) out of bounds"},
      {TrainLine({}) + "\n" + TrainLine({}) + "\n" + TrainLine({{11, "none"}}),
       3, "EConvertError: \"none\" is an invalid integer"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);
    Converter converter;
    try {
      Feed(converter, c.text);
      ADD_FAILURE() << "no error";
    } catch (const common::AppError& e) {
      EXPECT_EQ(c.want, e.kind() + ": " + e.what());
      EXPECT_EQ(c.input_line, e.input_line());
    }
  }
}

TEST(ConverterTest, ConversionStopsAtTheFailingLine) {
  Converter converter;
  EXPECT_THROW(Feed(converter, TrainLine({}) + "\r\n" + TrainLine({{28, "x"}}) +
                                   "\r\n" + "info P none none none"),
               common::AppError);
  // Only the first train got its block; the header line was never reached.
  EXPECT_EQ(std::string(kPlainTrain) + "\t\t\r\n\r\n", Appended(converter));
}

TEST(ConverterTest, SingleLineErrorHasNoInputLine) {
  Converter converter;
  try {
    converter.ConvertLine("a b");
    ADD_FAILURE() << "no error";
  } catch (const common::AppError& e) {
    EXPECT_EQ(0, e.input_line());
  }
}

// "kind: message" and the line number of converting \a bytes, or the
// document; \a fed gets the bytes fed.
std::string ConvertFile(std::string bytes, size_t* fed = nullptr) {
  roz::MemoryFile file(std::move(bytes), 4096);
  Converter converter;
  std::string result;
  try {
    Feed(converter, file);
    result = Appended(converter);
  } catch (const common::AppError& e) {
    result = e.kind() + ": " + e.what() + " (line " +
             std::to_string(e.input_line()) + ")";
  }
  if (fed != nullptr)
    *fed = file.fed();
  return result;
}

// Until a line holds a byte of 0x80 or above, nothing decides between UTF-8
// and Windows-1250; a report in plain ASCII needs no decision, so the rest
// of the file is not read for it.
TEST(ConverterTest, PlainReportComesWithoutReadingTheFile) {
  std::string rest;
  while (rest.size() < 1000000)
    rest += TrainLine({{23,
                        "\xC5\x81\xC3\xB3"
                        "d\xC5\xBA"}}) +
            "\r\n";
  for (const std::string first : {"x",
                                  "\xC5\x81\xC3\xB3"
                                  "d\xC5\xBA"}) {
    SCOPED_TRACE(first);
    size_t fed = 0;
    EXPECT_EQ("EStringListError: List index (1) out of bounds (line 1)",
              ConvertFile(first + "\r\n" + rest, &fed));
    EXPECT_LT(fed, 100000u);
  }
}

// A report that holds the line's own bytes shows them as the whole file
// reads.
TEST(ConverterTest, ReportWithLettersWaitsForTheWholeFile) {
  const std::string bad = TrainLine({{11, "\xC5\x82"}});
  EXPECT_EQ("EConvertError: \"\xC5\x82\" is an invalid integer (line 2)",
            ConvertFile(TrainLine({}) + "\n" + bad + "\n" + TrainLine({})));
  EXPECT_EQ("EConvertError: \"" + roz::Cp1250ToUtf8("\xC5\x82") +
                "\" is an invalid integer (line 2)",
            ConvertFile(TrainLine({}) + "\n" + bad + "\n" + TrainLine({}) +
                        "\n\xB3"));
}

// A header line read before the decision leaves nothing behind: a date of
// 10 bytes as read is 12 as Windows-1250, so it is no full date then.
TEST(ConverterTest, HeaderReadBeforeTheDecisionIsReadAgain) {
  const std::string first = "info P 2024 none none\r\n";
  const std::string header = "info P 01.02.20\xC5\x82 none none\r\n";
  const std::string formats(kFormats);
  EXPECT_EQ(
      "info\tpost=P\trok=2024\r\n\r\n" + formats +
          "info\tpost=P\trok=20\xC5\x82\tddatap=20\xC5\x82.02.01\r\n\r\n" +
          formats,
      ConvertFile(first + header));
  EXPECT_EQ("info\tpost=P\trok=2024\r\n\r\n" + formats + "info\tpost=P\trok=" +
                roz::Cp1250ToUtf8("01.02.20\xC5\x82") + "\r\n\r\n" + formats +
                "info\tpost=P\trok=\xC5\x82\r\n\r\n" + formats,
            ConvertFile(first + header + "info P \xB3 none none"));
}

}  // namespace
}  // namespace convert
