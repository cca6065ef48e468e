// tests/files/atomic_file_posix_test.cc: the POSIX file operations: the
// existence test and the atomic save with its failures,
// root's included.
#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "common/error.h"
#include "files/atomic_file.h"
#include "files/file_exists.h"
#include "tests/in_child.h"
#include "tests/list_directory.h"
#include "tests/temp_directory.h"

namespace files {
namespace {

// "kind: message" of the error \a action throws, or "no error".
template <typename Action>
std::string ErrorOf(Action action) {
  try {
    action();
  } catch (const common::AppError& e) {
    return e.kind() + ": " + e.what();
  }
  return "no error";
}

// Runs \a action in a child process set up by \a prepare and returns what
// ErrorOf gives there: for limits and users that must not touch the tests.
template <typename Prepare, typename Action>
std::string ErrorOfInChild(Prepare prepare, Action action) {
  return tests::InChild([&] {
    return prepare() ? ErrorOf(action) : std::string("prepare failed");
  });
}

class FileSystemTest : public tests::TempDirectoryTest {
 protected:
  FileSystemTest() : TempDirectoryTest("mirtalon_fs", 0755) {}

  std::string Read(const std::string& name) const {
    std::ifstream in(Path(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in),
                       std::istreambuf_iterator<char>());
  }
  std::vector<std::string> List(const std::string& name) const {
    return tests::ListDirectory(Path(name));
  }
  // True when the directory's file system has unnamed files.
  bool UnnamedFilesOffered() const {
    const int fd = open(dir_.c_str(), O_TMPFILE | O_WRONLY, 0600);
    if (fd < 0)
      return false;
    close(fd);
    return true;
  }
};

TEST_F(FileSystemTest, FileExists) {
  Write("file", "x");
  ASSERT_EQ(0, mkdir(Path("dir").c_str(), 0755));
  ASSERT_EQ(0, symlink("file", Path("link_to_file").c_str()));
  ASSERT_EQ(0, symlink("dir", Path("link_to_dir").c_str()));
  ASSERT_EQ(0, symlink("missing", Path("dangling").c_str()));
  ASSERT_EQ(0, mkfifo(Path("fifo").c_str(), 0644));
  // The reason is the error that opening the path as a file would give.
  static const struct {
    const char* name;
    int error;  // 0: it exists
  } kCases[] = {
      {"file", 0},          {"dir", EISDIR},
      {"link_to_file", 0},  {"link_to_dir", EISDIR},
      {"dangling", ENOENT}, {"missing", ENOENT},
      {"fifo", 0},          {"file/", ENOTDIR},
      {"file/x", ENOTDIR},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.error == 0, FileExists(Path(c.name)));
    FileError why{-1, "untouched"};
    EXPECT_EQ(c.error == 0, FileExists(Path(c.name), &why));
    EXPECT_EQ(c.error == 0 ? -1 : c.error, why.code);
    EXPECT_EQ(c.error == 0 ? "untouched" : std::strerror(c.error), why.text);
  }
  FileError why;
  EXPECT_FALSE(FileExists(""));
  EXPECT_FALSE(FileExists("", &why));
  EXPECT_EQ(ENOENT, why.code);
  EXPECT_EQ("No such file or directory", why.text);
}

TEST_F(FileSystemTest, WriteCreatesNewFileWithUsualMode) {
  const mode_t mask = umask(022);
  WriteFileAtomically(Path("plan.srj"), "wersja\r\n");
  umask(mask);
  EXPECT_EQ("wersja\r\n", Read("plan.srj"));
  struct stat st;
  ASSERT_EQ(0, stat(Path("plan.srj").c_str(), &st));
  EXPECT_EQ(0644u, st.st_mode & 07777);
  EXPECT_EQ(std::vector<std::string>{"plan.srj"}, List("."));
}

TEST_F(FileSystemTest, WriteReplacesExistingFile) {
  Write("plan.srj", std::string(100000, 'o'));
  WriteFileAtomically(Path("plan.srj"), "new");
  EXPECT_EQ("new", Read("plan.srj"));
  WriteFileAtomically(Path("plan.srj"), "");
  EXPECT_EQ("", Read("plan.srj"));
  EXPECT_EQ(std::vector<std::string>{"plan.srj"}, List("."));
}

TEST_F(FileSystemTest, WriteToBareNameUsesWorkingDirectory) {
  char old_cwd[4096];
  ASSERT_NE(nullptr, getcwd(old_cwd, sizeof old_cwd));
  ASSERT_EQ(0, chdir(dir_.c_str()));
  WriteFileAtomically("plan.srj", "x");
  ASSERT_EQ(0, chdir(old_cwd));
  EXPECT_EQ("x", Read("plan.srj"));
  EXPECT_EQ(std::vector<std::string>{"plan.srj"}, List("."));
}

// Failures that root meets too; the directory is left as it was.
TEST_F(FileSystemTest, WriteCreateErrors) {
  Write("file", "x");
  ASSERT_EQ(0, mkdir(Path("out.srj").c_str(), 0755));
  const std::string long_name(256, 'n');
  static const struct {
    std::string name;
    const char* system_text;
  } kCases[] = {
      {"file/plan.srj", "Not a directory"},
      {"missing/plan.srj", "No such file or directory"},
      {long_name + ".srj", "File name too long"},
      {"out.srj", "Is a directory"},
  };
  const std::vector<std::string> before = List(".");
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ("EFCreateError: Unable to create file \"" + Path(c.name) +
                  "\": " + c.system_text,
              ErrorOf([&] { WriteFileAtomically(Path(c.name), "data"); }));
    EXPECT_EQ(before, List("."));
  }
  EXPECT_EQ(std::vector<std::string>{}, List("out.srj"));
}

// A file size limit makes the write itself fail, for root as well.
TEST_F(FileSystemTest, WriteErrorKeepsExistingFile) {
  Write("plan.srj", "old contents\r\n");
  const std::string error = ErrorOfInChild(
      [] {
        signal(SIGXFSZ, SIG_IGN);
        rlimit limit = {10, 10};
        return setrlimit(RLIMIT_FSIZE, &limit) == 0;
      },
      [&] { WriteFileAtomically(Path("plan.srj"), std::string(100, 'x')); });
  EXPECT_EQ("EWriteError: Stream write error", error);
  EXPECT_EQ("old contents\r\n", Read("plan.srj"));
  EXPECT_EQ(std::vector<std::string>{"plan.srj"}, List("."));
}

// A read-only directory stops only a user other than root: the child drops
// to nobody when the tests run as root.
TEST_F(FileSystemTest, ReadOnlyDirectoryKeepsExistingFile) {
  ASSERT_EQ(0, mkdir(Path("ro").c_str(), 0755));
  Write("ro/plan.srj", "old\r\n");
  ASSERT_EQ(0, chmod(Path("ro").c_str(), 0555));
  const std::string error = ErrorOfInChild(
      [] {
        if (geteuid() != 0)
          return true;
        return setgroups(0, nullptr) == 0 && setgid(65534) == 0 &&
               setuid(65534) == 0;
      },
      [&] { WriteFileAtomically(Path("ro/plan.srj"), "new\r\n"); });
  EXPECT_EQ("EFCreateError: Unable to create file \"" + Path("ro/plan.srj") +
                "\": Permission denied",
            error);
  EXPECT_EQ("old\r\n", Read("ro/plan.srj"));
  EXPECT_EQ(std::vector<std::string>{"plan.srj"}, List("ro"));
}

// The names in the directory while each kind of temporary file is written:
// an unnamed file shows none, a named one its short name.
TEST_F(FileSystemTest, TemporaryFileKinds) {
  const bool unnamed_offered = UnnamedFilesOffered();
  const struct {
    Temporary temporary;
    size_t names_while_written;
  } kCases[] = {
      {Temporary::kSelfRemoving, unnamed_offered ? 1u : 2u},
      {Temporary::kNamed, 2},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(static_cast<int>(c.temporary));
    Write("plan.srj", "old\r\n");
    {
      AtomicFile file(Path("plan.srj"), c.temporary);
      file.Write("new\r\n");
      const std::vector<std::string> names = List(".");
      ASSERT_EQ(c.names_while_written, names.size());
      if (names.size() == 2) {
        EXPECT_EQ(".mrj", names[0].substr(0, 4));
      }
      file.Commit();
    }
    EXPECT_EQ("new\r\n", Read("plan.srj"));
    EXPECT_EQ(std::vector<std::string>{"plan.srj"}, List("."));
  }
}

// What an interrupt does to a live file, called directly: the temporary file
// is gone, the file can no longer be committed, the target stays.
TEST_F(FileSystemTest, RemoveTemporaryFilesLeavesTheTarget) {
  for (Temporary temporary : {Temporary::kSelfRemoving, Temporary::kNamed}) {
    SCOPED_TRACE(static_cast<int>(temporary));
    Write("plan.srj", "old\r\n");
    {
      AtomicFile committed(Path("done.srj"), temporary);
      committed.Commit();
      AtomicFile file(Path("plan.srj"), temporary);
      file.Write("new\r\n");
      RemoveTemporaryFiles();
      EXPECT_EQ((std::vector<std::string>{"done.srj", "plan.srj"}), List("."));
      EXPECT_EQ("EWriteError: Stream write error",
                ErrorOf([&] { file.Commit(); }));
    }
    EXPECT_EQ("old\r\n", Read("plan.srj"));
    EXPECT_EQ((std::vector<std::string>{"done.srj", "plan.srj"}), List("."));
    ASSERT_EQ(0, unlink(Path("done.srj").c_str()));
  }
}

// A process killed outright cannot clean up: the unnamed file goes with it.
TEST_F(FileSystemTest, KilledWriterLeavesNothing) {
  if (!UnnamedFilesOffered())
    GTEST_SKIP() << "no unnamed files on this file system";
  Write("plan.srj", "old\r\n");
  int ready[2];
  ASSERT_EQ(0, pipe(ready));
  const pid_t pid = fork();
  if (pid == 0) {
    AtomicFile file(Path("plan.srj"));
    file.Write("new\r\n");
    ssize_t ignored = write(ready[1], "w", 1);
    (void)ignored;
    pause();
    _exit(1);
  }
  close(ready[1]);
  char byte;
  ASSERT_EQ(1, read(ready[0], &byte, 1));
  close(ready[0]);
  kill(pid, SIGKILL);
  int status = 0;
  ASSERT_EQ(pid, waitpid(pid, &status, 0));
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
  EXPECT_EQ("old\r\n", Read("plan.srj"));
  EXPECT_EQ(std::vector<std::string>{"plan.srj"}, List("."));
}

}  // namespace
}  // namespace files
