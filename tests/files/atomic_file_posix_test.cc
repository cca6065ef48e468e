// tests/files/atomic_file_posix_test.cc: the atomic save on POSIX: new and
// replaced outputs, its failures, root's included, the kinds of temporary
// file, the interrupt, changes made during the run, and append-only
// folders.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "common/error.h"
#include "files/input/folder.h"
#include "files/keep/save_calls_posix.h"
#include "files/save/atomic_file.h"
#include "tests/as_user.h"
#include "tests/error_of.h"
#include "tests/in_child.h"
#include "tests/list_directory.h"
#include "tests/save_faults.h"
#include "tests/temp_directory.h"

namespace files {
namespace {

using tests::ErrorOf;
using tests::FaultPlan;
using tests::SaveFile;
using Names = std::vector<std::string>;

class SaveTest : public tests::TempDirectoryTest {
 protected:
  SaveTest() : TempDirectoryTest("mirtalon_fs", 0755) {}

  std::string Read(const std::string& name) const {
    std::ifstream in(Path(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in),
                       std::istreambuf_iterator<char>());
  }
  Names List(const std::string& name = ".") const {
    return tests::ListDirectory(Path(name));
  }
  // "owner:group mode" of \a name, links not followed.
  std::string Status(const std::string& name) const {
    struct stat st = {};
    if (lstat(Path(name).c_str(), &st) != 0)
      return "missing";
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", st.st_mode & 07777);
    return std::to_string(st.st_uid) + ":" + std::to_string(st.st_gid) + " " +
           mode;
  }
  mode_t Mode(const std::string& name) const {
    struct stat st = {};
    lstat(Path(name).c_str(), &st);
    return st.st_mode & 07777;
  }
  // Saves "new\r\n" to \a name with \a faults; returns the error.
  std::string Save(FaultPlan* faults, const std::string& name = "plan.srj") {
    return ErrorOf([&] { SaveFile(Path(name), "new\r\n", faults); });
  }
  std::string CreateError(const std::string& text,
                          const std::string& name = "plan.srj") const {
    return "EFCreateError: Unable to create file \"" + Path(name) +
           "\": " + text;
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

// A folder of the test made append-only (chattr +a) while it lives.
class AppendOnly {
 public:
  explicit AppendOnly(const std::string& path) : path_(path) {
    set_ = Change(true);
  }
  AppendOnly(const AppendOnly&) = delete;
  AppendOnly& operator=(const AppendOnly&) = delete;
  ~AppendOnly() {
    if (set_)
      Change(false);
  }
  bool set() const { return set_; }

 private:
  bool Change(bool on) const {
    const int fd = open(path_.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0)
      return false;
    int flags = 0;
    bool done = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = on ? flags | FS_APPEND_FL : flags & ~FS_APPEND_FL;
    done = done && ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    close(fd);
    return done;
  }

  std::string path_;
  bool set_ = false;
};

TEST_F(SaveTest, NewFileHasTheUsualMode) {
  const mode_t mask = umask(022);
  EXPECT_EQ("no error", Save(nullptr));
  umask(mask);
  EXPECT_EQ("new\r\n", Read("plan.srj"));
  EXPECT_EQ(0644u, Mode("plan.srj"));
  EXPECT_EQ(Names{"plan.srj"}, List());
}

TEST_F(SaveTest, ReplacesAnExistingFile) {
  Write("plan.srj", std::string(100000, 'o'));
  SaveFile(Path("plan.srj"), "new");
  EXPECT_EQ("new", Read("plan.srj"));
  SaveFile(Path("plan.srj"), "");
  EXPECT_EQ("", Read("plan.srj"));
  EXPECT_EQ(Names{"plan.srj"}, List());
}

TEST_F(SaveTest, BareNameIsInTheWorkingDirectory) {
  char old_cwd[4096];
  ASSERT_NE(nullptr, getcwd(old_cwd, sizeof old_cwd));
  ASSERT_EQ(0, chdir(dir_.c_str()));
  SaveFile("plan.srj", "x");
  ASSERT_EQ(0, chdir(old_cwd));
  EXPECT_EQ("x", Read("plan.srj"));
  EXPECT_EQ(Names{"plan.srj"}, List());
}

// Failures that root meets too; the directory is left as it was.
TEST_F(SaveTest, CreateErrors) {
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
  const Names before = List();
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CreateError(c.system_text, c.name), Save(nullptr, c.name));
    EXPECT_EQ(before, List());
  }
  EXPECT_EQ(Names{}, List("out.srj"));
}

// A file size limit makes the write itself fail, for root as well.
TEST_F(SaveTest, WriteErrorKeepsTheExistingFile) {
  Write("plan.srj", "old contents\r\n");
  const std::string error = tests::InChild([&] {
    signal(SIGXFSZ, SIG_IGN);
    rlimit limit = {10, 10};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
      return std::string("prepare failed");
    return ErrorOf([&] { SaveFile(Path("plan.srj"), std::string(100, 'x')); });
  });
  EXPECT_EQ("EWriteError: Stream write error", error);
  EXPECT_EQ("old contents\r\n", Read("plan.srj"));
  EXPECT_EQ(Names{"plan.srj"}, List());
}

// A read-only directory stops only a user other than root: the child drops
// to nobody when the tests run as root.
TEST_F(SaveTest, ReadOnlyDirectoryKeepsTheExistingFile) {
  ASSERT_EQ(0, mkdir(Path("ro").c_str(), 0755));
  Write("ro/plan.srj", "old\r\n");
  ASSERT_EQ(0, chmod(Path("ro").c_str(), 0555));
  const std::string error = tests::InChild([&] {
    if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 ||
                           setuid(65534) != 0))
      return std::string("prepare failed");
    return Save(nullptr, "ro/plan.srj");
  });
  EXPECT_EQ(CreateError("Permission denied", "ro/plan.srj"), error);
  EXPECT_EQ("old\r\n", Read("ro/plan.srj"));
  EXPECT_EQ(Names{"plan.srj"}, List("ro"));
}

// The names in the directory while each kind of temporary file is written:
// an unnamed file shows none, a named one its short name.
TEST_F(SaveTest, TemporaryFileKinds) {
  for (const bool named : {false, true}) {
    SCOPED_TRACE(named ? "named" : "self-removing");
    Write("plan.srj", "old\r\n");
    FaultPlan faults;
    if (named)
      faults.NamedOnly();
    Names while_written;
    faults.Meanwhile(SaveStep::kFlush, 1, [&] { while_written = List(); });
    EXPECT_EQ("no error", Save(&faults));
    ASSERT_EQ(!named && UnnamedFilesOffered() ? 1u : 2u, while_written.size());
    if (while_written.size() == 2) {
      EXPECT_EQ(".mrj", while_written[0].substr(0, 4));
    }
    EXPECT_EQ("new\r\n", Read("plan.srj"));
    EXPECT_EQ(Names{"plan.srj"}, List());
  }
}

// What an interrupt does to a live file, called directly: the temporary file
// is gone, the file can no longer be committed, the target stays.
TEST_F(SaveTest, RemoveTemporaryFilesLeavesTheTarget) {
  for (const bool named : {false, true}) {
    SCOPED_TRACE(named ? "named" : "self-removing");
    Write("plan.srj", "old\r\n");
    {
      FaultPlan faults;
      if (named)
        faults.NamedOnly();
      const Folder folder(Path("plan.srj"));
      AtomicFile committed(Path("done.srj"), folder, &faults);
      committed.Commit();
      AtomicFile file(Path("plan.srj"), folder, &faults);
      file.Write("new\r\n");
      RemoveTemporaryFiles();
      EXPECT_EQ((Names{"done.srj", "plan.srj"}), List());
      EXPECT_EQ("EWriteError: Stream write error",
                ErrorOf([&] { file.Commit(); }));
    }
    EXPECT_EQ("old\r\n", Read("plan.srj"));
    EXPECT_EQ((Names{"done.srj", "plan.srj"}), List());
    ASSERT_EQ(0, unlink(Path("done.srj").c_str()));
  }
}

// A process killed outright cannot clean up: the unnamed file goes with it.
TEST_F(SaveTest, KilledWriterLeavesNothing) {
  if (!UnnamedFilesOffered())
    GTEST_SKIP() << "no unnamed files on this file system";
  Write("plan.srj", "old\r\n");
  int ready[2];
  ASSERT_EQ(0, pipe(ready));
  const pid_t pid = fork();
  if (pid == 0) {
    const Folder folder(Path("plan.srj"));
    AtomicFile file(Path("plan.srj"), folder);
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
  EXPECT_EQ(Names{"plan.srj"}, List());
}

// The calls that give the new file what the old one had, one of them
// failing as a full file system fails it.
class FailingAttribute : public SaveCallTable {
 public:
  explicit FailingAttribute(const char* name) : name_(name) {
    SetSaveCallsForTesting(this);
  }
  ~FailingAttribute() override { SetSaveCallsForTesting(nullptr); }
  int Fsetxattr(int fd, const char* name, const void* value, size_t size,
                int flags) override {
    if (std::strcmp(name, name_) == 0) {
      errno = ENOSPC;
      return -1;
    }
    return SaveCallTable::Fsetxattr(fd, name, value, size, flags);
  }

 private:
  const char* name_;
};

// An access list the new file cannot take refuses the save: more people
// could read the new file than the old. Any other attribute that cannot be
// set is passed over.
TEST_F(SaveTest, AttributesThatCannotBeSet) {
  Write("plan.srj", "old\r\n");
  const std::string acl(
      "\x02\0\0\0"
      "\x01\0\x06\0\xff\xff\xff\xff"
      "\x02\0\x04\0\xa1\x0f\0\0"
      "\x04\0\0\0\xff\xff\xff\xff"
      "\x10\0\x04\0\xff\xff\xff\xff"
      "\x20\0\0\0\xff\xff\xff\xff",
      44);
  if (setxattr(Path("plan.srj").c_str(), "system.posix_acl_access", acl.data(),
               acl.size(), 0) != 0 ||
      setxattr(Path("plan.srj").c_str(), "user.note", "x", 1, 0) != 0)
    GTEST_SKIP() << "no access lists or user attributes on this file system";
  for (const bool named : {false, true}) {
    SCOPED_TRACE(named ? "named" : "self-removing");
    FaultPlan faults;
    if (named)
      faults.NamedOnly();
    {
      FailingAttribute failing("system.posix_acl_access");
      EXPECT_EQ(CreateError("No space left on device"), Save(&faults));
    }
    EXPECT_EQ("old\r\n", Read("plan.srj"));
    EXPECT_EQ(Names{"plan.srj"}, List());
  }
  FailingAttribute failing("user.note");
  EXPECT_EQ("no error", Save(nullptr));
  EXPECT_EQ("new\r\n", Read("plan.srj"));
}

// The named temporary file is the running user's and 0600 until the
// commit, whatever it replaces, and gets the old output's owner, group and
// mode only then; where the output went during the run, it stays so.
TEST_F(SaveTest, NamedFileIsPrivateUntilTheCommit) {
  const bool root = geteuid() == 0;
  const std::string me =
      std::to_string(geteuid()) + ":" + std::to_string(getegid());
  const mode_t mask = umask(0);
  Write("plan.srj", "old\r\n");
  if (root) {
    ASSERT_EQ(0, chown(Path("plan.srj").c_str(), 4001, 5001));
  }
  ASSERT_EQ(0, chmod(Path("plan.srj").c_str(), 0640));
  const std::string old_status = Status("plan.srj");
  FaultPlan faults;
  faults.NamedOnly();
  std::string while_written;
  std::string before_the_rename;
  auto temporary = [&] {
    for (const std::string& name : List())
      if (name != "plan.srj")
        return Status(name);
    return std::string("no temporary file");
  };
  faults.Meanwhile(SaveStep::kFlush, 1, [&] { while_written = temporary(); });
  faults.Meanwhile(SaveStep::kFlush, 2,
                   [&] { before_the_rename = temporary(); });
  EXPECT_EQ("no error", Save(&faults));
  EXPECT_EQ(me + " 0600", while_written);
  EXPECT_EQ(old_status, before_the_rename);
  EXPECT_EQ(old_status, Status("plan.srj"));

  FaultPlan gone;
  gone.NamedOnly().Meanwhile(SaveStep::kFlush, 1,
                             [&] { unlink(Path("plan.srj").c_str()); });
  EXPECT_EQ("no error", Save(&gone));
  EXPECT_EQ(me + " 0600", Status("plan.srj"));
  EXPECT_EQ(Names{"plan.srj"}, List());
  umask(mask);
}

// What is at the name after the flush counts, not what was there at the
// start.
TEST_F(SaveTest, OutputChangedDuringTheRun) {
  const mode_t mask = umask(022);
  for (const bool named : {false, true}) {
    SCOPED_TRACE(named ? "named" : "self-removing");
    auto during = [&](std::function<void()> change) {
      FaultPlan faults;
      if (named)
        faults.NamedOnly();
      faults.Meanwhile(SaveStep::kFlush, 1, std::move(change));
      return Save(&faults);
    };
    Write("plan.srj", "old\r\n");
    EXPECT_EQ("no error",
              during([&] { chmod(Path("plan.srj").c_str(), 0600); }));
    EXPECT_EQ(0600u, Mode("plan.srj"));
    // Gone: a new output; a named file stays private, as it was made.
    EXPECT_EQ("no error", during([&] { unlink(Path("plan.srj").c_str()); }));
    EXPECT_EQ(named || !UnnamedFilesOffered() ? 0600u : 0644u,
              Mode("plan.srj"));
    // Appeared: its protections.
    ASSERT_EQ(0, unlink(Path("plan.srj").c_str()));
    EXPECT_EQ("no error", during([&] {
                Write("plan.srj", "other\r\n");
                chmod(Path("plan.srj").c_str(), 0640);
              }));
    EXPECT_EQ(0640u, Mode("plan.srj"));
    // Become a link: refused, the link left as it is.
    EXPECT_EQ(CreateError("Too many levels of symbolic links"), during([&] {
                unlink(Path("plan.srj").c_str());
                symlink("elsewhere.srj", Path("plan.srj").c_str());
              }));
    EXPECT_EQ(Names{"plan.srj"}, List());
    ASSERT_EQ(0, unlink(Path("plan.srj").c_str()));
    // Made read-only by its owner, who runs the save: refused.
    Write("plan.srj", "old\r\n");
    ASSERT_EQ(0, chmod(Path("plan.srj").c_str(), 0644));
    if (geteuid() == 0) {
      ASSERT_EQ(0, chown(dir_.c_str(), 4001, 4001));
      ASSERT_EQ(0, chown(Path("plan.srj").c_str(), 4001, 4001));
    }
    auto read_only = [&] {
      return during([&] { chmod(Path("plan.srj").c_str(), 0444); });
    };
    EXPECT_EQ(
        CreateError("Permission denied"),
        geteuid() == 0 ? tests::AsUser(4001, {}, read_only) : read_only());
    EXPECT_EQ("old\r\n", Read("plan.srj"));
    EXPECT_EQ(Names{"plan.srj"}, List());
    ASSERT_EQ(0, unlink(Path("plan.srj").c_str()));
  }
  umask(mask);
}

// Every step works in the directory opened at the start.
TEST_F(SaveTest, DirectoryMovedDuringTheRun) {
  for (const bool named : {false, true}) {
    SCOPED_TRACE(named ? "named" : "self-removing");
    ASSERT_EQ(0, mkdir(Path("work").c_str(), 0755));
    Write("work/plan.srj", "old\r\n");
    FaultPlan faults;
    if (named)
      faults.NamedOnly();
    faults.Meanwhile(SaveStep::kFlush, 1, [&] {
      rename(Path("work").c_str(), Path("moved").c_str());
    });
    EXPECT_EQ("no error", Save(&faults, "work/plan.srj"));
    EXPECT_EQ(Names{"moved"}, List());
    EXPECT_EQ(Names{"plan.srj"}, List("moved"));
    EXPECT_EQ("new\r\n", Read("moved/plan.srj"));
    tests::RemoveTree(Path("moved"));
  }
}

// Nothing is left in an append-only folder, where a name can be made but
// neither renamed nor removed: a new output from an unnamed file is linked
// straight under its name; an old output, and any save with a named file,
// is refused before a name is made, at the start or at the second look.
TEST_F(SaveTest, AppendOnlyFolderKeepsNoTemporaryName) {
  ASSERT_EQ(0, mkdir(Path("log").c_str(), 0755));
  Write("log/old.srj", "old\r\n");
  const AppendOnly append_only(Path("log"));
  if (!append_only.set()) {
    std::printf("[  NOTICE  ] chattr +a refused here: test skipped\n");
    GTEST_SKIP() << "chattr +a refused here";
  }
  const bool unnamed = UnnamedFilesOffered();
  const std::string refused = "Operation not permitted";
  static const struct {
    const char* name;
    bool named;
    bool appears;  // the output appears during the run
  } kCases[] = {
      {"old.srj", false, false}, {"old.srj", true, false},
      {"new.srj", true, false},  {"late.srj", false, true},
      {"new.srj", false, false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(c.name) + (c.named ? " named" : "") +
                 (c.appears ? " appearing" : ""));
    const std::string name = std::string("log/") + c.name;
    const Names before = List("log");
    FaultPlan faults;
    if (c.named)
      faults.NamedOnly();
    if (c.appears)
      faults.Meanwhile(SaveStep::kFlush, 1, [&] { Write(name, "late\r\n"); });
    const bool saved =
        !c.named && !c.appears && unnamed && std::string(c.name) == "new.srj";
    EXPECT_EQ(saved ? "no error" : CreateError(refused, name),
              Save(&faults, name));
    Names after = before;
    if (saved || c.appears)
      after.push_back(c.name);
    std::sort(after.begin(), after.end());
    EXPECT_EQ(after, List("log"));
    if (saved || c.appears || std::string(c.name) == "old.srj") {
      EXPECT_EQ(saved       ? "new\r\n"
                : c.appears ? "late\r\n"
                            : "old\r\n",
                Read(name));
    }
  }
}

}  // namespace
}  // namespace files
