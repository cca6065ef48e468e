// tests/e2e/conversion_test.cc: whole ROZ files converted by the program.
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/e2e/harness.h"

namespace e2e {
namespace {

class ConversionTest : public E2eTest {};

// The full output of a run with one input file that succeeds. The input is named as it was given
// on the command line, and each line ends in CR LF.
std::string DoneOutput(const std::string& input, const std::string& output) {
  return "wczytywanie pliku roz: " + input +
         "\r\nzapisywanie pliku srj: " + output + "\r\nwykonano\r\n";
}

TEST_F(ConversionTest, FixturesConvertToTheirExpectedFiles) {
  static const struct {
    const char* roz;
    const char* srj;
  } kCases[] = {
      {"utf8_header_three_trains.roz", "utf8_header_three_trains.srj"},
      {"cp1250_two_headers.roz", "cp1250_two_headers.srj"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.roz);
    // The input is copied into the test's temporary directory, where Run starts the program, so
    // the bare name resolves there and the output lands beside it.
    WriteFile(c.roz, Data(c.roz));
    const RunResult result = Run({c.roz});
    EXPECT_EQ(DoneOutput(c.roz, c.srj), result.out);
    EXPECT_EQ("", result.err);
    EXPECT_EQ(0, result.exit_code);
    EXPECT_EQ(Data(c.srj), ReadFile(c.srj));
  }
}

TEST_F(ConversionTest, ShippedExampleConverts) {
  WriteFile("przyklad.roz", Example("przyklad.roz"));
  const RunResult result = Run({"przyklad.roz"});
  EXPECT_EQ(DoneOutput("przyklad.roz", "przyklad.srj"), result.out);
  EXPECT_EQ(0, result.exit_code);
  EXPECT_EQ(Example("przyklad.srj"), ReadFile("przyklad.srj"));
}

// The input is given by its full path with an upper-case extension: the output goes to the same
// folder with ".srj" in place of ".ROZ". The old text must be gone entirely, not just overwritten
// at its start.
TEST_F(ConversionTest, ExistingOutputIsReplaced) {
  WriteFile("plan.ROZ", Data("utf8_header_three_trains.roz"));
  WriteFile("plan.srj", "an older conversion\r\n");
  const RunResult result = Run({dir() + "/plan.ROZ"});
  EXPECT_EQ(DoneOutput(dir() + "/plan.ROZ", dir() + "/plan.srj"), result.out);
  EXPECT_EQ(0, result.exit_code);
  EXPECT_EQ(Data("utf8_header_three_trains.srj"), ReadFile("plan.srj"));
}

TEST_F(ConversionTest, ShortTrainLineFailsWithItsLineNumber) {
  // The report has no "zapisywanie" line, as the run fails while the input is still being read.
  // The train has 46 tokens, so column 46 is the first one missing.
  const std::string kReport =
      "wczytywanie pliku roz: plan.roz\r\n"
      "Exception at 00000000: EStringListError:\n"
      "List index (46) out of bounds.\r\n"
      "Input line 3.\r\n";
  WriteFile("plan.roz", Data("short_train_on_line_3.roz"));
  RunResult result = Run({"plan.roz"});
  EXPECT_EQ(kReport, result.out);
  EXPECT_EQ(1, result.exit_code);
  EXPECT_FALSE(Exists("plan.srj"));

  // An output from an earlier run survives the failed one byte for byte.
  const std::string kOld = "wersja mrj 1 utf8 tab 0\r\n\r\nold\xC5\x81\r\n";
  WriteFile("plan.srj", kOld);
  result = Run({"plan.roz"});
  EXPECT_EQ(kReport, result.out);
  EXPECT_EQ(1, result.exit_code);
  EXPECT_EQ(kOld, ReadFile("plan.srj"));
  // Nothing but the input and the old output may remain, so a temporary file left by the failed
  // run would fail here.
  EXPECT_EQ((std::vector<std::string>{"plan.roz", "plan.srj"}), List());
}

TEST_F(ConversionTest, BadIntegerFailsWithItsLineNumber) {
  // The header and an empty line count as lines 1 and 2.
  std::string text = Data("short_train_on_line_3.roz");
  const size_t first_break = text.find("\r\n");
  const size_t second_break = text.find("\r\n", first_break + 2);
  std::string train =
      text.substr(first_break + 2, second_break - first_break - 2);
  // Column 11 (priority) of the train becomes "none", which is no integer.
  size_t pos = 0;
  // Each pass moves past one space, so after 11 passes pos is at the first byte of column 11. This
  // relies on single spaces between the tokens.
  for (int column = 0; column < 11; ++column) {
    pos = train.find(' ', pos) + 1;
  }
  train.replace(pos, train.find(' ', pos) - pos, "none");
  WriteFile("plan.roz", text.substr(0, first_break) + "\r\n\r\n" + train);
  const RunResult result = Run({"plan.roz"});
  EXPECT_EQ(
      "wczytywanie pliku roz: plan.roz\r\n"
      "Exception at 00000000: EConvertError:\n"
      "\"none\" is an invalid integer.\r\n"
      "Input line 3.\r\n",
      result.out);
  EXPECT_EQ(1, result.exit_code);
  EXPECT_FALSE(Exists("plan.srj"));
}

// A file that cannot be read fails as a whole, at no line, and leaves no
// output; an old output stays. Reading the memory of a process at address
// 0 always fails (EIO): the file is a link to that.
TEST_F(ConversionTest, ReadErrorFailsTheFile) {
  if (UnderWine())
    GTEST_SKIP() << "a Linux file that cannot be read";
  ASSERT_EQ(0, symlink("/proc/self/mem", Path("plan.roz").c_str()));
  // There is no "Input line" here, unlike the reports for bad train lines.
  const std::string kReport =
      "wczytywanie pliku roz: plan.roz\r\n"
      "Exception at 00000000: EReadError:\n"
      "Stream read error.\r\n";
  RunResult result = Run({"plan.roz"});
  EXPECT_EQ(kReport, result.out);
  EXPECT_EQ(1, result.exit_code);
  EXPECT_EQ(std::vector<std::string>{"plan.roz"}, List());
  WriteFile("plan.srj", "old\r\n");
  WriteFile("b.roz", Data("cp1250_two_headers.roz"));
  // With two files the failure of the first does not stop the second: b.roz is converted and the
  // summary counts 1 of 2, but the exit code is still 1.
  result = Run({"plan.roz", "b.roz"});
  EXPECT_EQ(kReport +
                "wczytywanie pliku roz: b.roz\r\n"
                "zapisywanie pliku srj: b.srj\r\n"
                "przekonwertowano 1 z 2 plikow\r\n",
            result.out);
  EXPECT_EQ(1, result.exit_code);
  EXPECT_EQ("old\r\n", ReadFile("plan.srj"));
  EXPECT_EQ(
      (std::vector<std::string>{"b.roz", "b.srj", "plan.roz", "plan.srj"}),
      List());
}

}  // namespace
}  // namespace e2e
