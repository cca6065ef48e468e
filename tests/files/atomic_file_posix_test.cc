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
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "common/error.h"
#include "files/atomic_file.h"
#include "files/file_exists.h"
#include "files/save_calls_posix.h"
#include "tests/as_user.h"
#include "tests/error_of.h"
#include "tests/in_child.h"
#include "tests/list_directory.h"
#include "tests/temp_directory.h"

namespace files {
namespace {

using tests::ErrorOf;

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

// The save's system calls with faults put in: what a full file system or a
// failing disk would answer. Each call is also noted by the step it is of.
class FaultyCalls : public SaveCallTable {
 public:
  const char* failing_attribute = nullptr;  // its fsetxattr: ENOSPC
  bool file_flush_fails = false;            // fsync of a file: EIO
  int directory_flush_error = 0;            // fsync of a directory
  mode_t mode_at_first_chmod = 0;
  // The step whose calls fail with EIO: "open folder", "open", "write",
  // "sync range", "flush", "protections", "link", "rename", "flush folder".
  std::string failing_step;
  // Called at the start of the file's first flush: a change made while the
  // data goes to the disk.
  std::function<void()> during_first_flush;
  // The steps made, in order; one step of several calls in a row is noted
  // once.
  std::vector<std::string> steps;

  int Openat(int directory, const char* name, int flags, mode_t mode) override {
    const bool folder =
        (flags & O_DIRECTORY) != 0 && (flags & O_TMPFILE) != O_TMPFILE;
    if (Step(folder ? "open folder" : "open"))
      return -1;
    return SaveCallTable::Openat(directory, name, flags, mode);
  }
  ssize_t Write(int fd, const void* data, size_t size) override {
    if (Step("write"))
      return -1;
    return SaveCallTable::Write(fd, data, size);
  }
  int SyncFileRange(int fd, off_t offset, off_t size,
                    unsigned int flags) override {
    if (Step("sync range"))
      return -1;
    return SaveCallTable::SyncFileRange(fd, offset, size, flags);
  }
  int Fchown(int fd, uid_t owner, gid_t group) override {
    if (Step("protections"))
      return -1;
    return SaveCallTable::Fchown(fd, owner, group);
  }
  int Fchmod(int fd, mode_t mode) override {
    if (Step("protections"))
      return -1;
    struct stat st;
    if (mode_at_first_chmod == 0 && fstat(fd, &st) == 0)
      mode_at_first_chmod = st.st_mode & 07777;
    return SaveCallTable::Fchmod(fd, mode);
  }
  int Fsetxattr(int fd, const char* name, const void* value, size_t size,
                int flags) override {
    if (Step("protections"))
      return -1;
    if (failing_attribute != nullptr &&
        std::strcmp(name, failing_attribute) == 0)
      return Fail(ENOSPC);
    return SaveCallTable::Fsetxattr(fd, name, value, size, flags);
  }
  int Fremovexattr(int fd, const char* name) override {
    if (Step("protections"))
      return -1;
    return SaveCallTable::Fremovexattr(fd, name);
  }
  int Fsync(int fd) override {
    struct stat st;
    if (fstat(fd, &st) != 0)
      return -1;
    if (Step(S_ISDIR(st.st_mode) ? "flush folder" : "flush"))
      return -1;
    if (S_ISREG(st.st_mode) && during_first_flush) {
      during_first_flush();
      during_first_flush = nullptr;
    }
    if (S_ISDIR(st.st_mode) && directory_flush_error != 0)
      return Fail(directory_flush_error);
    if (S_ISREG(st.st_mode) && file_flush_fails)
      return Fail(EIO);
    return SaveCallTable::Fsync(fd);
  }
  int Linkat(int from_directory, const char* from, int to_directory,
             const char* to, int flags) override {
    if (Step("link"))
      return -1;
    return SaveCallTable::Linkat(from_directory, from, to_directory, to, flags);
  }
  int Renameat(int from_directory, const char* from, int to_directory,
               const char* to) override {
    if (Step("rename"))
      return -1;
    return SaveCallTable::Renameat(from_directory, from, to_directory, to);
  }

 private:
  static int Fail(int error) {
    errno = error;
    return -1;
  }
  // Notes \a step; true with errno EIO when it is to fail.
  bool Step(const std::string& step) {
    if (steps.empty() || steps.back() != step)
      steps.push_back(step);
    if (step != failing_step)
      return false;
    errno = EIO;
    return true;
  }
};

class SaveStepTest : public FileSystemTest {
 protected:
  void SetUp() override {
    FileSystemTest::SetUp();
    SetSaveCallsForTesting(&calls_);
  }
  void TearDown() override {
    SetSaveCallsForTesting(nullptr);
    FileSystemTest::TearDown();
  }

  // Saves "new\r\n" to plan.srj with a temporary file of kind \a temporary,
  // calling \a meanwhile between the write and the commit; returns the
  // error of the save.
  template <typename Meanwhile>
  std::string Save(Temporary temporary, Meanwhile meanwhile,
                   const std::string& name = "plan.srj") {
    return ErrorOf([&] {
      AtomicFile file(Path(name), temporary);
      if (input_)
        file.LimitReadersTo(*input_);
      file.Write("new\r\n");
      meanwhile();
      file.Commit();
    });
  }
  std::string Save(Temporary temporary) {
    return Save(temporary, [] {});
  }
  mode_t Mode(const std::string& name) const {
    struct stat st = {};
    lstat(Path(name).c_str(), &st);
    return st.st_mode & 07777;
  }

  FaultyCalls calls_;
  std::optional<FileRights> input_;  // the rights of a file converted
};

const Temporary kKinds[] = {Temporary::kSelfRemoving, Temporary::kNamed};

// An access list the new file cannot take refuses the save: more people
// could read the new file than the old.
TEST_F(SaveStepTest, AccessListThatCannotBeSetKeepsTheOldOutput) {
  for (Temporary temporary : kKinds) {
    SCOPED_TRACE(static_cast<int>(temporary));
    Write("plan.srj", "old\r\n");
    const std::string acl(
        "\x02\0\0\0"
        "\x01\0\x06\0\xff\xff\xff\xff"
        "\x02\0\x04\0\xa1\x0f\0\0"
        "\x04\0\0\0\xff\xff\xff\xff"
        "\x10\0\x04\0\xff\xff\xff\xff"
        "\x20\0\0\0\xff\xff\xff\xff",
        44);
    if (setxattr(Path("plan.srj").c_str(), "system.posix_acl_access",
                 acl.data(), acl.size(), 0) != 0)
      GTEST_SKIP() << "no access lists on this file system";
    calls_.failing_attribute = "system.posix_acl_access";
    EXPECT_EQ("EFCreateError: Unable to create file \"" + Path("plan.srj") +
                  "\": No space left on device",
              Save(temporary));
    EXPECT_EQ("old\r\n", Read("plan.srj"));
    EXPECT_EQ(std::vector<std::string>{"plan.srj"}, List("."));
  }
}

// Any other attribute that cannot be set is passed over.
TEST_F(SaveStepTest, UserAttributeThatCannotBeSetIsPassedOver) {
  Write("plan.srj", "old\r\n");
  if (setxattr(Path("plan.srj").c_str(), "user.note", "x", 1, 0) != 0)
    GTEST_SKIP() << "no user attributes on this file system";
  calls_.failing_attribute = "user.note";
  EXPECT_EQ("no error", Save(Temporary::kSelfRemoving));
  EXPECT_EQ("new\r\n", Read("plan.srj"));
}

TEST_F(SaveStepTest, FailedFlushKeepsTheOldOutput) {
  calls_.file_flush_fails = true;
  for (Temporary temporary : kKinds) {
    SCOPED_TRACE(static_cast<int>(temporary));
    Write("plan.srj", "old\r\n");
    EXPECT_EQ("EWriteError: Stream write error", Save(temporary));
    EXPECT_EQ("old\r\n", Read("plan.srj"));
    EXPECT_EQ(std::vector<std::string>{"plan.srj"}, List("."));
  }
}

// The new file is in place before the directory is flushed; a file system
// that cannot flush a directory (EINVAL) is no failure.
TEST_F(SaveStepTest, DirectoryFlush) {
  static const struct {
    int error;
    const char* want;
  } kCases[] = {
      {0, "no error"},
      {EINVAL, "no error"},
      {EIO, "EWriteError: Stream write error"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.error);
    Write("plan.srj", "old\r\n");
    calls_.directory_flush_error = c.error;
    EXPECT_EQ(c.want, Save(Temporary::kSelfRemoving));
    EXPECT_EQ("new\r\n", Read("plan.srj"));
    EXPECT_EQ(std::vector<std::string>{"plan.srj"}, List("."));
  }
}

// The named file is made private and given the old file's protections
// before a byte is in it; one for a new output is made as any new file.
TEST_F(SaveStepTest, NamedFileShowsNobodyMoreThanTheOutput) {
  const mode_t mask = umask(0);
  Write("plan.srj", "old\r\n");
  ASSERT_EQ(0, chmod(Path("plan.srj").c_str(), 0640));
  {
    AtomicFile file(Path("plan.srj"), Temporary::kNamed);
    EXPECT_EQ(0600u, calls_.mode_at_first_chmod);
    const std::vector<std::string> names = List(".");
    ASSERT_EQ(2u, names.size());
    EXPECT_EQ(0640u, Mode(names[0]));
    if (geteuid() == 0) {
      ASSERT_EQ(0, chmod(Path("plan.srj").c_str(), 0600));
      AtomicFile private_file(Path("plan.srj"), Temporary::kNamed);
      for (const std::string& name : List(".")) {
        SCOPED_TRACE(name);
        EXPECT_EQ("EACCES", tests::AsUser(4001, {}, [&] {
                    return open(Path(name).c_str(), O_RDONLY) < 0
                               ? strerrorname_np(errno)
                               : "opened";
                  }));
      }
    }
  }
  {
    AtomicFile file(Path("new.srj"), Temporary::kNamed);
    const std::vector<std::string> names = List(".");
    ASSERT_EQ(2u, names.size());
    EXPECT_EQ(0666u, Mode(names[0]));
  }
  umask(mask);
}

// What is at the name just before the rename counts, not what was there at
// the start.
TEST_F(SaveStepTest, OutputChangedDuringTheRun) {
  const mode_t mask = umask(022);
  for (Temporary temporary : kKinds) {
    SCOPED_TRACE(static_cast<int>(temporary));
    Write("plan.srj", "old\r\n");
    EXPECT_EQ("no error",
              Save(temporary, [&] { chmod(Path("plan.srj").c_str(), 0600); }));
    EXPECT_EQ(0600u, Mode("plan.srj"));
    // Gone: a new output, as any new file; a named file made to replace
    // the output stays private, as it was made.
    EXPECT_EQ("no error",
              Save(temporary, [&] { unlink(Path("plan.srj").c_str()); }));
    EXPECT_EQ(temporary == Temporary::kNamed ? 0600u : 0644u, Mode("plan.srj"));
    // Or, given the input's rights, read as the input is, whatever the
    // temporary file.
    input_ = FileRights{geteuid(), getegid(), ListOfMode(0640)};
    EXPECT_EQ("no error",
              Save(temporary, [&] { unlink(Path("plan.srj").c_str()); }));
    EXPECT_EQ(0640u, Mode("plan.srj"));
    input_.reset();
    // Appeared: its protections.
    ASSERT_EQ(0, unlink(Path("plan.srj").c_str()));
    EXPECT_EQ("no error", Save(temporary, [&] {
                Write("plan.srj", "other\r\n");
                chmod(Path("plan.srj").c_str(), 0640);
              }));
    EXPECT_EQ(0640u, Mode("plan.srj"));
    // Become a link: refused, the link left as it is.
    EXPECT_EQ("EFCreateError: Unable to create file \"" + Path("plan.srj") +
                  "\": Too many levels of symbolic links",
              Save(temporary, [&] {
                unlink(Path("plan.srj").c_str());
                symlink("elsewhere.srj", Path("plan.srj").c_str());
              }));
    EXPECT_EQ(std::vector<std::string>{"plan.srj"}, List("."));
    ASSERT_EQ(0, unlink(Path("plan.srj").c_str()));
  }
  umask(mask);
}

// Every step works in the directory opened at the start.
TEST_F(SaveStepTest, DirectoryMovedDuringTheRun) {
  for (Temporary temporary : kKinds) {
    SCOPED_TRACE(static_cast<int>(temporary));
    ASSERT_EQ(0, mkdir(Path("work").c_str(), 0755));
    Write("work/plan.srj", "old\r\n");
    EXPECT_EQ("no error",
              Save(
                  temporary,
                  [&] { rename(Path("work").c_str(), Path("moved").c_str()); },
                  "work/plan.srj"));
    EXPECT_EQ(std::vector<std::string>{"moved"}, List("."));
    EXPECT_EQ(std::vector<std::string>{"plan.srj"}, List("moved"));
    EXPECT_EQ("new\r\n", Read("moved/plan.srj"));
    tests::RemoveTree(Path("moved"));
  }
}

// The steps of a save, in order: the data is flushed before the name is
// looked at again, and the protections taken then are flushed before the
// file takes the old one's place.
TEST_F(SaveStepTest, OrderOfTheSteps) {
  static const struct {
    Temporary temporary;
    std::vector<std::string> want;
  } kCases[] = {
      {Temporary::kSelfRemoving,
       {"open folder", "open", "write", "flush", "protections", "flush", "link",
        "rename", "flush folder"}},
      {Temporary::kNamed,
       {"open folder", "open", "protections", "write", "flush", "protections",
        "flush", "rename", "flush folder"}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(static_cast<int>(c.temporary));
    if (c.temporary == Temporary::kSelfRemoving && !UnnamedFilesOffered())
      continue;
    Write("plan.srj", "old\r\n");
    calls_.steps.clear();
    EXPECT_EQ("no error", Save(c.temporary));
    EXPECT_EQ(c.want, calls_.steps);
    EXPECT_EQ("new\r\n", Read("plan.srj"));
  }
}

// Every step can fail; the old output stays until the rename, and a hint
// to write back is no step that fails the save.
TEST_F(SaveStepTest, EveryStepCanFail) {
  const std::string create_error = "EFCreateError: Unable to create file \"" +
                                   Path("plan.srj") + "\": Input/output error";
  const std::string write_error = "EWriteError: Stream write error";
  static const struct {
    const char* step;
    bool create;  // the create error, else the write error
    bool replaced;
  } kCases[] = {
      {"open folder", true, false}, {"open", true, false},
      {"write", false, false},      {"flush", false, false},
      {"protections", true, false}, {"link", true, false},
      {"rename", true, false},      {"flush folder", false, true},
  };
  const std::string big(3 << 20, 'x');  // past a write-back hint
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.step);
    if (std::string(c.step) == "link" && !UnnamedFilesOffered())
      continue;
    Write("plan.srj", "old\r\n");
    calls_.failing_step = c.step;
    EXPECT_EQ(c.create ? create_error : write_error,
              Save(Temporary::kSelfRemoving));
    EXPECT_EQ(c.replaced ? "new\r\n" : "old\r\n", Read("plan.srj"));
    EXPECT_EQ(std::vector<std::string>{"plan.srj"}, List("."));
  }
  calls_.failing_step = "sync range";
  EXPECT_EQ("no error", ErrorOf([&] {
              AtomicFile file(Path("plan.srj"));
              file.Write(big);
              file.Commit();
            }));
  EXPECT_EQ(big, Read("plan.srj"));
  EXPECT_NE(calls_.steps.end(),
            std::find(calls_.steps.begin(), calls_.steps.end(), "sync range"));
}

// A change made while the data goes to the disk is honoured: a chmod 600
// stays, and an owner's chmod 444 refuses the replace.
TEST_F(SaveStepTest, ChangeMadeDuringTheFlush) {
  const mode_t mask = umask(022);
  for (Temporary temporary : kKinds) {
    SCOPED_TRACE(static_cast<int>(temporary));
    Write("plan.srj", "old\r\n");
    ASSERT_EQ(0, chmod(Path("plan.srj").c_str(), 0644));
    calls_.during_first_flush = [&] { chmod(Path("plan.srj").c_str(), 0600); };
    EXPECT_EQ("no error", Save(temporary));
    EXPECT_EQ(0600u, Mode("plan.srj"));
    EXPECT_EQ("new\r\n", Read("plan.srj"));

    Write("plan.srj", "old\r\n");
    ASSERT_EQ(0, chmod(Path("plan.srj").c_str(), 0644));
    if (geteuid() == 0) {  // the owner is 4001, who runs the save
      ASSERT_EQ(0, chown(dir_.c_str(), 4001, 4001));
      ASSERT_EQ(0, chown(Path("plan.srj").c_str(), 4001, 4001));
    }
    calls_.during_first_flush = [&] { chmod(Path("plan.srj").c_str(), 0444); };
    const auto save = [&] { return Save(temporary); };
    EXPECT_EQ("EFCreateError: Unable to create file \"" + Path("plan.srj") +
                  "\": Permission denied",
              geteuid() == 0 ? tests::AsUser(4001, {}, save) : save());
    EXPECT_EQ("old\r\n", Read("plan.srj"));
    EXPECT_EQ(0444u, Mode("plan.srj"));
    EXPECT_EQ(std::vector<std::string>{"plan.srj"}, List("."));
    ASSERT_EQ(0, unlink(Path("plan.srj").c_str()));
  }
  umask(mask);
}

}  // namespace
}  // namespace files
