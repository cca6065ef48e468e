// tests/e2e/interrupt_test.cc: a conversion interrupted part way leaves
// nothing behind but its input and the old output. The input comes through
// a FIFO that the test holds open, so the program waits mid-run for more.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/e2e/harness.h"
#include "tests/list_directory.h"

namespace e2e {
namespace {

const char kOldOutput[] = "old contents\r\n";
const char kReading[] = "wczytywanie pliku roz: plan.roz\r\n";

class InterruptTest : public E2eTest {
 protected:
  void SetUp() override {
    E2eTest::SetUp();
    WriteFile("plan.srj", kOldOutput);
    ASSERT_EQ(0, mkfifo(Path("plan.roz").c_str(), 0644));
    // Held for reading and writing, the FIFO neither blocks the open nor
    // ends: the program reads the trains and then waits for more.
    fifo_ = open(Path("plan.roz").c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_LE(0, fifo_);
    const std::string trains = Data("utf8_header_three_trains.roz");
    ASSERT_EQ(static_cast<ssize_t>(trains.size()),
              write(fifo_, trains.data(), trains.size()));
  }
  void TearDown() override {
    CloseInput();
    E2eTest::TearDown();
  }

  // Ends the input: the program reads to its end.
  void CloseInput() {
    if (fifo_ >= 0)
      close(fifo_);
    fifo_ = -1;
  }

  // Runs the conversion of plan.roz and sends \a signal_number once the
  // reading line is out and the output file is open; then ends the input
  // when \a then_close_input.
  RunResult RunInterrupted(int signal_number, RunOptions options = {},
                           bool then_close_input = false) {
    bool sent = false;
    options.timeout_ms = 30000;
    options.while_running = [&](pid_t pid, const std::string& out) {
      if (sent || out != kReading || !HasOutputOpen(pid))
        return;
      kill(pid, signal_number);
      sent = true;
      if (then_close_input)
        CloseInput();
    };
    RunResult result = Run({"plan.roz"}, options);
    EXPECT_TRUE(sent);
    return result;
  }

  // True when process \a pid holds a file open in the test's directory
  // other than the input: the temporary output, named or not.
  bool HasOutputOpen(pid_t pid) const {
    const std::string fds = "/proc/" + std::to_string(pid) + "/fd";
    for (const std::string& fd : tests::ListDirectory(fds)) {
      char target[4096];
      const ssize_t n =
          readlink((fds + "/" + fd).c_str(), target, sizeof target);
      if (n <= 0)
        continue;
      const std::string path(target, static_cast<size_t>(n));
      if (path.rfind(dir() + "/", 0) == 0 && path != Path("plan.roz"))
        return true;
    }
    return false;
  }

  int fifo_ = -1;
};

TEST_F(InterruptTest, SignalLeavesOnlyInputAndOldOutput) {
  if (UnderWine())
    GTEST_SKIP() << "POSIX signals; the Windows cleanup has unit tests";
  // Only an unnamed temporary file survives no forced kill.
  const int probe = open(dir().c_str(), O_TMPFILE | O_WRONLY, 0600);
  std::vector<int> signals = {SIGINT, SIGTERM, SIGHUP};
  if (probe >= 0) {
    close(probe);
    signals.push_back(SIGKILL);
  }
  for (int signal_number : signals) {
    SCOPED_TRACE(signal_number);
    const RunResult r = RunInterrupted(signal_number);
    EXPECT_EQ(kReading, r.out);
    EXPECT_EQ("", r.err);
    EXPECT_EQ(128 + signal_number, r.exit_code);
    EXPECT_EQ((std::vector<std::string>{"plan.roz", "plan.srj"}), List());
    EXPECT_EQ(kOldOutput, ReadFile("plan.srj"));
  }
}

TEST_F(InterruptTest, HangupIgnoredByTheCallerIsIgnored) {
  if (UnderWine())
    GTEST_SKIP() << "POSIX signals";
  RunOptions options;
  options.ignored_signals = {SIGHUP};
  const RunResult r = RunInterrupted(SIGHUP, options, true);
  EXPECT_EQ(
      std::string(kReading) + "zapisywanie pliku srj: plan.srj\r\nwykonano\r\n",
      r.out);
  EXPECT_EQ(0, r.exit_code);
  EXPECT_EQ((std::vector<std::string>{"plan.roz", "plan.srj"}), List());
  EXPECT_EQ(Data("utf8_header_three_trains.srj"), ReadFile("plan.srj"));
}

}  // namespace
}  // namespace e2e
