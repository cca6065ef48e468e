// tests/app/interrupt_posix_test.cc: an interrupt during a save removes the named
// temporary file and ends the process by the same signal, unless the
// caller had the signal ignored.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/base/platform.h"
#include "files/atomic_file.h"
#include "tests/list_directory.h"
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
  // temporary file is written; \a ignored has the signal ignored from the
  // start, as nohup does. Returns the child's wait status.
  int SaveInterrupted(int signal_number, bool ignored) const {
    const pid_t pid = fork();
    if (pid == 0) {
      signal(signal_number, ignored ? SIG_IGN : SIG_DFL);
      RemoveTemporaryFilesOnInterrupt();
      files::AtomicFile file(Target(), files::Temporary::kNamed);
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

TEST_F(InterruptTest, SignalRemovesTemporaryFileAndEndsTheProcess) {
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal_number);
    const int status = SaveInterrupted(signal_number, false);
    EXPECT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(signal_number, WTERMSIG(status));
    EXPECT_EQ("old\r\n", ReadTarget());
    EXPECT_EQ(std::vector<std::string>{"plan.srj"}, tests::ListDirectory(dir_));
  }
}

TEST_F(InterruptTest, SignalIgnoredAtStartStaysIgnored) {
  for (int signal_number : {SIGINT, SIGHUP}) {
    SCOPED_TRACE(signal_number);
    const int status = SaveInterrupted(signal_number, true);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ("new\r\n", ReadTarget());
    EXPECT_EQ(std::vector<std::string>{"plan.srj"}, tests::ListDirectory(dir_));
  }
}

}  // namespace
}  // namespace app::base

