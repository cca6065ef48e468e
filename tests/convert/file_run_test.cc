// tests/convert/file_run_test.cc: one file's run, its lines and its output,
// with a host that records what the run asks of it.
#include "convert/file_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "common/error.h"
#include "tests/convert/train_line.h"

namespace convert {
namespace {

using Strings = std::vector<std::string>;

// Keeps the written bytes in order, so a test can compare the whole output with one string; writes
// counts calls, not bytes.
class StringSink : public common::ByteSink {
 public:
  void Write(std::string_view bytes) override {
    text.append(bytes);
    ++writes;
  }
  std::string text;
  int writes = 0;
};

// Records the lines and the output; fails where a test says.
class FakeHost : public FileHost {
 public:
  void WriteLine(std::string_view line) override {
    // Thrown before the line is stored, so lines holds only what the console took.
    if (console_fails)
      throw common::AppError(common::kInOutError, "console gone");
    lines.emplace_back(line);
  }
  bool OpenInput() override {
    if (open_fails)
      common::ThrowOpenError("in.roz", "No such file or directory");
    return can_restart;
  }
  void CloseInput() override { closed = true; }
  // Hands out the same sink whatever the name, so the text outlives the run and a second call
  // would append to it.
  common::ByteSink& CreateOutput(const std::string& name) override {
    output_name = name;
    return output;
  }
  bool WrittenBefore(const std::string&) override { return written_before; }
  std::string ExistsText() override { return "File exists"; }
  void Commit() override {
    // Thrown before committed is set, so a failed commit leaves it false, just like a commit that
    // was never reached.
    if (commit_fails)
      common::ThrowWriteError();
    committed = true;
  }

  // The defaults describe a run that succeeds; a test changes a switch before RunFile, which
  // starts the run at once.
  bool console_fails = false;
  bool open_fails = false;
  bool can_restart = true;
  bool written_before = false;
  bool commit_fails = false;
  Strings lines;
  StringSink output;
  std::string output_name;
  bool closed = false;
  bool committed = false;
};

// Runs "in.roz" with the file \a bytes fed 4096 bytes at a time from where
// the run asks, the reads failing from byte \a fail_at on.
bool RunFile(FakeHost& host, const std::string& bytes,
             size_t fail_at = std::string::npos) {
  FileRun run(host, "in.roz");
  // The run steers the loop: each call returns the offset it wants next, which need not follow the
  // last piece.
  for (common::Want want = run.Start(); !want.done();) {
    // An offset past the end is pulled back to the size, because substr throws beyond it; at the
    // size itself the piece is empty and End() is called.
    const auto at =
        static_cast<size_t>(std::min<uint64_t>(want.offset, bytes.size()));
    // Checked before End(), so a failure placed exactly at the end of the bytes is still a failed
    // read. The default npos is never reached.
    if (at >= fail_at) {
      // Throwing and catching at once yields the error object that ThrowReadError builds, to be
      // passed to Fail.
      try {
        common::ThrowReadError();
      } catch (const common::AppError& error) {
        run.Fail(error);
      }
      break;
    }
    // Cut short at fail_at, so the bytes before the failure still arrive: asked for 49152 with
    // fail_at 50001, it gives 849 bytes, and a read at 50001 then fails.
    const std::string_view piece = std::string_view(bytes).substr(
        at, std::min<size_t>(4096, fail_at - at));
    want = piece.empty() ? run.End() : run.Feed(piece);
  }
  return run.converted();
}

std::string Trains(int count, const std::string& name = "Gdynia") {
  std::string text;
  for (int i = 0; i < count; ++i)
    text += TrainLine().Set(23, name).Text() + "\r\n";
  return text;
}

TEST(FileRun, ConvertsAndSaves) {
  FakeHost host;
  EXPECT_TRUE(RunFile(host, "info P none none none\r\n" + Trains(2)));
  EXPECT_EQ((Strings{"wczytywanie pliku roz: in.roz",
                     "zapisywanie pliku srj: in.srj"}),
            host.lines);
  EXPECT_EQ("in.srj", host.output_name);
  EXPECT_TRUE(host.output.text.starts_with("wersja mrj 1 utf8 tab 0\r\n\r\n"));
  EXPECT_TRUE(host.closed);
  EXPECT_TRUE(host.committed);
}

TEST(FileRun, ReportsTheFailureOfTheFile) {
  const std::string bad_line = Trains(1) + "a b\r\n";
  const struct {
    const char* name;
    // A plain function pointer is enough because the lambdas capture nothing; each sets at most
    // one switch.
    void (*set)(FakeHost&);
    std::string bytes;
    Strings want;
  } kCases[] = {
      {"a line",
       [](FakeHost&) {},
       bad_line,
       {"Exception at 00000000: EStringListError:\nList index (2) out of "
        "bounds.",
        "Input line 2."}},
      {"the open",
       [](FakeHost& h) { h.open_fails = true; },
       Trains(1),
       {"Exception at 00000000: EFOpenError:\nUnable to open file "
        "\"in.roz\": No such file or directory."}},
      {"written before",
       [](FakeHost& h) { h.written_before = true; },
       Trains(1),
       {"zapisywanie pliku srj: in.srj",
        "Exception at 00000000: EFCreateError:\nUnable to create file "
        "\"in.srj\": File exists."}},
      {"the commit",
       [](FakeHost& h) { h.commit_fails = true; },
       Trains(1),
       {"zapisywanie pliku srj: in.srj",
        "Exception at 00000000: EWriteError:\nStream write error."}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    FakeHost host;
    c.set(host);
    EXPECT_FALSE(RunFile(host, c.bytes));
    // Expected in every case, even when the open fails, because the run announces the file before
    // opening it.
    Strings want = {"wczytywanie pliku roz: in.roz"};
    want.insert(want.end(), c.want.begin(), c.want.end());
    EXPECT_EQ(want, host.lines);
    EXPECT_FALSE(host.committed);
  }
}

// A read that fails fails the file, at no line: while the lines are read,
// and while the rest of the file is read ahead for its encoding.
TEST(FileRun, ReadErrorFailsTheFile) {
  // Must be longer than 50001 bytes, or the loop would get to End() without meeting the failure.
  const std::string plain = Trains(500);
  // Bytes of 0x80 and above in the first line make the run read ahead for the encoding. The
  // literal is split before "d" because that is a hex digit and would be taken into the escape.
  const std::string letters = Trains(1,
                                     "\xC5\x81\xC3\xB3"
                                     "d\xC5\xBA");
  const struct {
    const char* name;
    std::string bytes;
    // An offset into the bytes of its own case: plain.size() in letters + plain lies one train
    // line, the length of letters, before the end.
    size_t fail_at;
  } kCases[] = {
      {"at the start", plain, 0},
      {"in the middle of a line", plain, 50001},
      {"reading ahead", letters + plain, 50001},
      {"reading ahead in the last piece", letters + plain, plain.size()},
  };
  for (const auto& c : kCases) {
    // The report has to be the same whichever answer OpenInput gives.
    for (const bool can_restart : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (can_restart ? "" : ", kept"));
      FakeHost host;
      host.can_restart = can_restart;
      EXPECT_FALSE(RunFile(host, c.bytes, c.fail_at));
      EXPECT_EQ((Strings{"wczytywanie pliku roz: in.roz",
                         "Exception at 00000000: EReadError:\nStream read "
                         "error."}),
                host.lines);
    }
  }
}

// The console's failure is not the file's: it escapes the run.
TEST(FileRun, ConsoleFailureEscapes) {
  FakeHost host;
  host.console_fails = true;
  FileRun run(host, "in.roz");
  // Start() writes the first console line itself, so the error comes out of this call and no bytes
  // are needed.
  EXPECT_THROW(run.Start(), common::AppError);
}

// The counts appear only when some file was not converted.
TEST(SummaryLine, Texts) {
  EXPECT_EQ("wykonano", SummaryLine(3, 3));
  EXPECT_EQ("przekonwertowano 2 z 3 plikow", SummaryLine(2, 3));
}

}  // namespace
}  // namespace convert
