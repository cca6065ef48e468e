// tests/app/interrupt_posix_test.cc: a signal that ends the process during a
// save removes the named temporary file and ends the process by the same
// signal, unless the caller had the signal ignored or handled.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/base/platform.h"
#include "files/input/folder.h"
#include "files/save/atomic_file.h"
#include "tests/list_directory.h"
#include "tests/save_faults.h"
#include "tests/temp_directory.h"

namespace app::base {
namespace {

class InterruptTest : public tests::TempDirectoryTest {
 protected:
  InterruptTest() : TempDirectoryTest("mirtalon_interrupt", 0700) {}
  void SetUp() override {
    TempDirectoryTest::SetUp();
    Write("plan.srj", "old\r\n");
  }

  std::string Target() const { return Path("plan.srj"); }
  std::string ReadTarget() const {
    std::ifstream in(Target(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in),
                       std::istreambuf_iterator<char>());
  }

  // Saves "new" in a child that gets \a signal_number while its named
  // temporary file is written; the signal's action at the start is
  // \a action (SIG_IGN as nohup leaves SIGHUP). No core file is written.
  // Returns the child's wait status.
  int SaveInterrupted(int signal_number, void (*action)(int) = SIG_DFL) const {
    const pid_t pid = fork();
    if (pid == 0) {
      const rlimit no_core = {0, 0};
      setrlimit(RLIMIT_CORE, &no_core);
      signal(signal_number, action);
      RemoveTemporaryFilesOnInterrupt();
      tests::FaultPlan named;
      named.NamedOnly();
      files::AtomicFile file(Target(), files::Folder(Target()), &named);
      file.Write("new\r\n");
      if (tests::ListDirectory(dir_).size() != 2)
        _exit(3);  // the temporary file should be there
      raise(signal_number);
      file.Commit();
      _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
  }
};

// Every signal whose default ends the process and that no fault raises.
std::vector<int> EndingSignals() {
  std::vector<int> signals = {SIGINT,  SIGTERM, SIGHUP,    SIGQUIT, SIGUSR1,
                              SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU,
                              SIGXFSZ, SIGPWR,  SIGSTKFLT, SIGIO};
  for (int signal_number = SIGRTMIN; signal_number <= SIGRTMAX; ++signal_number)
    signals.push_back(signal_number);
  return signals;
}

TEST_F(InterruptTest, SignalRemovesTemporaryFileAndEndsTheProcess) {
  for (int signal_number : EndingSignals()) {
    SCOPED_TRACE(signal_number);
    const int status = SaveInterrupted(signal_number);
    EXPECT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(signal_number, WTERMSIG(status));
    EXPECT_EQ("old\r\n", ReadTarget());
    EXPECT_EQ(std::vector<std::string>{"plan.srj"}, tests::ListDirectory(dir_));
  }
}

TEST_F(InterruptTest, SignalIgnoredAtStartStaysIgnored) {
  for (int signal_number : {SIGINT, SIGHUP, SIGQUIT, SIGUSR1, SIGRTMIN}) {
    SCOPED_TRACE(signal_number);
    const int status = SaveInterrupted(signal_number, SIG_IGN);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ("new\r\n", ReadTarget());
    EXPECT_EQ(std::vector<std::string>{"plan.srj"}, tests::ListDirectory(dir_));
  }
}

// A handler that was there before the program started (a profiler's) keeps
// its place: the save goes on.
TEST_F(InterruptTest, SignalHandledAtStartKeepsItsHandler) {
  const int status = SaveInterrupted(SIGPROF, [](int) {});
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ("new\r\n", ReadTarget());
}

}  // namespace
}  // namespace app::base
