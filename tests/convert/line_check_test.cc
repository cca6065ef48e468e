// tests/convert/line_check_test.cc
#include "convert/line_check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/error.h"
#include "common/byte_sink.h"
#include "convert/converter.h"
#include "convert/file_run.h"
#include "common/want.h"
#include "tests/convert/train_line.h"
#include "tests/fixtures.h"

namespace convert {
namespace {

// The converter's report for \a line, or "" when it converts.
std::string ReportOf(std::string_view line) {
  Converter converter;
  try {
    converter.ConvertLine(line);
  } catch (const common::AppError& e) {
    return e.kind() + ": " + e.what();
  }
  return "";
}

// FindFault's report for \a line, or "".
std::string FaultOf(std::string_view line, LineFault* out = nullptr) {
  roz::TokenList SL2;
  LineFault fault;
  if (!FindFault(line, SL2, fault)) {
    return "";
  }
  if (out != nullptr) {
    *out = fault;
  }
  return fault.kind + ": " + fault.message;
}

TEST(LineCheckTest, FindsTheFaultTheConverterReports) {
  std::vector<std::string> lines = {
      "", "   ", "info", "info P", "info P 2024 A", "info P 2024 A O",
      "Info P 2024 A O", "x", TrainLine().Set(11, "none").Text(),
      TrainLine().Set(11, "12a").Resize(20).Text(),
      TrainLine().Set(28, "$FFG").Text(), TrainLine().Set(28, "").Text(),
      TrainLine().Set(11, "x").Set(28, "y").Text(),
      TrainLine().Set(28, "x").Resize(30).Text(),
      TrainLine().Set(28, "x").Resize(28).Text(),
      TrainLine().Set(11, "$A").Set(28, "-1").Text(),
      TrainLine().Set(28, "\"a b\"").Text(),
      TrainLine().Resize(48).Text(), TrainLine().Resize(60).Text()};
  // Every length of train line short of the 47 values needed.
  for (size_t n = 1; n <= 47; ++n) {
    lines.push_back(TrainLine().Resize(n).Text());
  }
  for (const std::string& line : lines) {
    SCOPED_TRACE(line);
    EXPECT_EQ(ReportOf(line), FaultOf(line));
  }
}

TEST(LineCheckTest, MissingValueIsTheFirstColumnRead) {
  static const struct {
    size_t values;
    size_t index;
  } kCases[] = {{1, 1}, {14, 15}, {19, 21}, {20, 21}, {21, 21}, {22, 23},
                {40, 40}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.values);
    LineFault fault;
    const std::string line = TrainLine().Resize(c.values).Text() + "  ";
    FaultOf(line, &fault);
    EXPECT_EQ(c.values, fault.values);
    EXPECT_EQ(c.index, fault.index);
    EXPECT_FALSE(fault.header);
    // The missing place is marked after the last value.
    EXPECT_EQ(line.substr(0, line.size() - 2), fault.before);
    EXPECT_EQ("", fault.value);
    EXPECT_EQ("  ", fault.after);
    EXPECT_FALSE(fault.cut);
  }
  LineFault fault;
  FaultOf("info Stacja 2024", &fault);
  EXPECT_TRUE(fault.header);
  EXPECT_EQ(3u, fault.values);
  EXPECT_EQ(3u, fault.index);
}

TEST(LineCheckTest, BadValueIsMarked) {
  LineFault fault;
  const std::string line = TrainLine().Set(28, "zielony").Text();
  EXPECT_EQ("EConvertError: \"zielony\" is an invalid integer",
            FaultOf(line, &fault));
  EXPECT_EQ(28u, fault.index);
  EXPECT_EQ("zielony", fault.value);
  // The line is longer than the excerpt.
  EXPECT_EQ(line.substr(0, kExcerptCharacters),
            fault.before + fault.value + fault.after);
  EXPECT_TRUE(fault.cut);
  EXPECT_EQ(' ', fault.after[0]);
}

TEST(LineCheckTest, ExcerptIsTheFirstCharactersOfTheLine) {
  // 150 two-byte letters, then the bad value: the excerpt is 200
  // characters, the value cut where they end.
  std::string long_value;
  for (int i = 0; i < 150; ++i) {
    long_value += "\xC5\x82";  // l with stroke
  }
  LineFault fault;
  FaultOf(TrainLine().Set(0, long_value).Set(28, "x" + long_value).Text(),
          &fault);
  EXPECT_EQ(28u, fault.index);
  EXPECT_TRUE(fault.cut);
  EXPECT_EQ("", fault.after);
  EXPECT_EQ(long_value, fault.before.substr(0, long_value.size()));
  const std::string shown = fault.before + fault.value;
  size_t characters = 0;
  for (char c : shown) {
    characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }
  EXPECT_EQ(kExcerptCharacters, characters);
  EXPECT_TRUE(fault.value.empty());  // the value starts past them
}

// Faults gathered from a reading, and the trains' numbers.
class Gathered : public LineCheck::Listener {
 public:
  explicit Gathered(bool trains) : trains_(trains) {}
  void Fault(const LineFault& fault) override { faults.push_back(fault); }
  bool WantsTrains() const override { return trains_; }
  void Train(const THeader& header, const TPociagROZ& POCIAG) override {
    numbers.push_back(header.ROZPOST + "/" + POCIAG.NUMER.text());
  }

  std::vector<LineFault> faults;
  std::vector<std::string> numbers;

 private:
  bool trains_;
};

// Converts \a file fed \a piece_size bytes at a time; the line of the
// error, or 0.
int64_t ConvertThenCheck(std::string_view file, LineCheck::Listener& listener,
                         size_t piece_size = SIZE_MAX) {
  Converter converter;
  return ConvertBytesChecking(converter, file, listener, piece_size);
}

TEST(LineCheckTest, CheckGoesOnAfterTheFirstError) {
  // Bad lines 3, 17 and 4,000 of a file in Windows-1250; the last bad value
  // holds a Polish letter.
  std::string text = "info Stacja 2024 none none\r\n";
  for (int line = 2; line <= 4001; ++line) {
    if (line == 3) {
      text += TrainLine().Resize(20).Text();
    } else if (line == 17) {
      text += TrainLine().Set(11, "pierwszy").Text();
    } else if (line == 4000) {
      text += TrainLine().Set(28, "\xBF\xF3\xB3ty").Text();  // żółty
    } else {
      text += TrainLine().Text();
    }
    text += "\r\n";
  }
  // Whole, and in pieces that end inside lines.
  for (const size_t piece_size : {SIZE_MAX, size_t{4096}, size_t{97}}) {
    SCOPED_TRACE(piece_size);
    Gathered gathered(false);
    EXPECT_EQ(3, ConvertThenCheck(text, gathered, piece_size));
    ASSERT_EQ(3u, gathered.faults.size());
    EXPECT_EQ(3, gathered.faults[0].line);
    EXPECT_EQ("List index (21) out of bounds", gathered.faults[0].message);
    EXPECT_EQ(20u, gathered.faults[0].values);
    EXPECT_EQ(17, gathered.faults[1].line);
    EXPECT_EQ("\"pierwszy\" is an invalid integer",
              gathered.faults[1].message);
    EXPECT_EQ(4000, gathered.faults[2].line);
    EXPECT_EQ("\"\xC5\xBC\xC3\xB3\xC5\x82ty\" is an invalid integer",
              gathered.faults[2].message);
    EXPECT_EQ("\xC5\xBC\xC3\xB3\xC5\x82ty", gathered.faults[2].value);
  }
}

TEST(LineCheckTest, FailedLineIsReadAsTheFileDecides) {
  // The first line fails before the file is known to be Windows-1250: its
  // report is plain ASCII, its text is not.
  const std::string text =
      TrainLine().Set(0, "\xB3\xB9ka").Resize(10).Text() + "\r\n" +
      TrainLine().Set(28, "x").Text() + "\r\n";
  Gathered gathered(false);
  EXPECT_EQ(1, ConvertThenCheck(text, gathered, 16));
  ASSERT_EQ(2u, gathered.faults.size());
  EXPECT_EQ(1, gathered.faults[0].line);
  EXPECT_EQ("\xC5\x82\xC4\x85ka", gathered.faults[0].before.substr(0, 6));
  EXPECT_EQ(2, gathered.faults[1].line);
}

TEST(LineCheckTest, ReadingWithoutWriting) {
  // Checked from the first piece on: every train's record, nothing written.
  const std::string text = tests::Fixture("przyklad.roz");
  Converter converter;
  Gathered gathered(true);
  common::Want want = converter.Check(gathered);
  while (!want.done()) {
    const std::string_view rest = std::string_view(text).substr(
        static_cast<size_t>(std::min<uint64_t>(want.offset, text.size())),
        100);
    want = rest.empty() ? converter.End() : converter.Feed(rest);
  }
  EXPECT_TRUE(gathered.faults.empty());
  ASSERT_EQ(12u, gathered.numbers.size());
  EXPECT_EQ("Tarn\xC3\xB3w/33109", gathered.numbers[0]);
  EXPECT_EQ(Converter().document().text(), converter.document().text());
}

// A run's host that keeps the lines and output in memory and, when asked,
// wants every bad line.
class CheckingHost : public FileHost, public common::ByteSink {
 public:
  void WriteLine(std::string_view line) override { lines.emplace_back(line); }
  bool OpenInput() override { return true; }
  common::ByteSink& CreateOutput(const std::string&) override { return *this; }
  void Write(std::string_view bytes) override { output.append(bytes); }
  bool WrittenBefore(const std::string&) override { return false; }
  std::string ExistsText() override { return "File exists"; }
  void Commit() override { committed = true; }
  LineCheck::Listener* Checker() override {
    return wants_check ? &gathered : nullptr;
  }

  bool wants_check = true;
  std::vector<std::string> lines;
  std::string output;
  bool committed = false;
  Gathered gathered{false};
};

// Runs "in.roz" of \a bytes fed 64 bytes at a time, the reads failing from
// byte \a fail_at on; whether the run was still checking then.
bool RunFile(CheckingHost& host, const std::string& bytes,
             size_t fail_at = std::string::npos) {
  FileRun run(host, "in.roz");
  for (common::Want want = run.Start(); !want.done();) {
    const auto at = static_cast<size_t>(
        std::min<uint64_t>(want.offset, bytes.size()));
    if (at >= fail_at) {
      const bool checking = run.checking();
      try {
        common::ThrowReadError();
      } catch (const common::AppError& error) {
        run.Fail(error);
      }
      EXPECT_FALSE(run.checking());
      return checking;
    }
    const std::string_view piece = std::string_view(bytes).substr(
        at, std::min<size_t>(64, fail_at - at));
    want = piece.empty() ? run.End() : run.Feed(piece);
  }
  EXPECT_FALSE(run.converted());
  return false;
}

TEST(LineCheckTest, RunChecksTheRestAfterItsReport) {
  const std::string text = TrainLine().Text() + "\r\n" +
                           TrainLine().Set(11, "a").Text() + "\r\n" +
                           TrainLine().Text() + "\r\n" +
                           TrainLine().Resize(5).Text() + "\r\n";
  const std::vector<std::string> report = {
      "wczytywanie pliku roz: in.roz",
      "Exception at 00000000: EConvertError:\n\"a\" is an invalid integer.",
      "Input line 2."};
  CheckingHost host;
  RunFile(host, text);
  EXPECT_EQ(report, host.lines);
  ASSERT_EQ(2u, host.gathered.faults.size());
  EXPECT_EQ(2, host.gathered.faults[0].line);
  EXPECT_EQ(4, host.gathered.faults[1].line);
  EXPECT_FALSE(host.committed);
  // Nothing is written after the error: the output holds the first train.
  const std::string first = host.output;

  // A host without a checker: the run ends at the report, as the program's.
  CheckingHost plain;
  plain.wants_check = false;
  RunFile(plain, text);
  EXPECT_EQ(report, plain.lines);
  EXPECT_TRUE(plain.gathered.faults.empty());
  EXPECT_EQ(first, plain.output);

  // A read that fails during the check ends it; no second report.
  CheckingHost cut;
  EXPECT_TRUE(RunFile(cut, text, text.size() - 10));
  EXPECT_EQ(report, cut.lines);
  EXPECT_EQ(1u, cut.gathered.faults.size());
}

}  // namespace
}  // namespace convert
