// tests/e2e/readers_test.cc: on Linux, nobody may read a replaced SRJ file
// who could not read the old one, whoever converts it: a new owner or group
// gains nothing, the old owner keeps its access, a file planted in a shared
// folder is not taken; and an output in place counts as saved although its
// folder could not be flushed.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tests/acl_text.h"
#include "tests/as_user.h"
#include "tests/e2e/harness.h"

namespace e2e {
namespace {

const char kOld[] = "old output\r\n";
// Users and groups without accounts.
constexpr unsigned kOwner = 4001;
constexpr unsigned kConverter = 4002;
constexpr unsigned kOutsider = 4003;
constexpr gid_t kConverterGroup = 4100;
constexpr gid_t kTeam = 5001;

class ReadersTest : public E2eTest {
 protected:
  void SetUp() override {
    E2eTest::SetUp();
    if (UnderWine())
      GTEST_SKIP() << "Linux protections";
  }

  // The old output \a name: owner, group and mode, and the access ACL
  // \a acl (AclText's form) when not empty.
  void WriteOld(const std::string& name, unsigned owner, gid_t group,
                mode_t mode, const std::string& acl = "") {
    WriteFile(name, kOld);
    ASSERT_EQ(0, chown(Path(name).c_str(), owner, group));
    ASSERT_EQ(0, chmod(Path(name).c_str(), mode));
    if (!acl.empty()) {
      const std::string raw = tests::AclRaw(acl);
      ASSERT_EQ(0, setxattr(Path(name).c_str(), "system.posix_acl_access",
                            raw.data(), raw.size(), 0))
          << std::strerror(errno);
    }
  }
  // "owner:group mode acl" of \a name.
  std::string Protections(const std::string& name) const {
    struct stat st = {};
    EXPECT_EQ(0, stat(Path(name).c_str(), &st)) << name;
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", st.st_mode & 07777);
    return std::to_string(st.st_uid) + ":" + std::to_string(st.st_gid) + " " +
           mode + " " + tests::AclOf(Path(name));
  }
  // "opened" or the error name of an open of \a name for reading by user
  // \a uid with \a groups.
  std::string OpenAs(unsigned uid, const std::vector<gid_t>& groups,
                     const std::string& name) const {
    return tests::OpenAs(uid, groups, Path(name));
  }
  bool NeedsRoot() const {
    if (geteuid() == 0)
      return true;
    std::printf("[  NOTICE  ] runs as other users need root: row skipped\n");
    return false;
  }
  bool AccessListsHere() {
    WriteFile("probe", "");
    const std::string raw =
        tests::AclRaw("u::rw-,u:1:r--,g::---,m::r--,o::---");
    const bool kept = setxattr(Path("probe").c_str(), "system.posix_acl_access",
                               raw.data(), raw.size(), 0) == 0;
    unlink(Path("probe").c_str());
    if (!kept)
      std::printf("[  NOTICE  ] no access lists on this file system\n");
    return kept;
  }
};

// The owner grants another user reading and writing through an ACL entry.
// That user converts: the file cannot keep its owner or group, so the
// group it gets has what others had, and the old owner keeps its access
// through an entry of its own; the named entry stays.
TEST_F(ReadersTest, AnotherUsersFileKeepsItsReaders) {
  if (!NeedsRoot())
    GTEST_SKIP() << "needs root";
  if (!AccessListsHere())
    GTEST_SKIP() << "no access lists on this file system";
  ASSERT_EQ(0, chmod(dir().c_str(), 0777));
  WriteFile("plan.roz", Data("utf8_header_three_trains.roz"));
  WriteOld("plan.srj", kOwner, kTeam, 0640,
           "u::rw-,u:4002:rw-,g::r--,m::rw-,o::---");
  RunOptions options;
  options.as_user = kConverter;
  options.as_group = kConverterGroup;
  const RunResult r = Run({"plan.roz"}, options);
  EXPECT_EQ(Started("plan.roz", "plan.srj") + "wykonano\r\n", r.out);
  EXPECT_EQ(0, r.exit_code);
  EXPECT_EQ(Data("utf8_header_three_trains.srj"), ReadFile("plan.srj"));
  EXPECT_EQ((std::vector<std::string>{"plan.roz", "plan.srj"}), List());
  EXPECT_EQ("4002:4100 0660 u::rw-,u:4001:rw-,u:4002:rw-,g::---,m::rw-,o::---",
            Protections("plan.srj"));
  EXPECT_EQ("opened", OpenAs(kOwner, {}, "plan.srj"));
  EXPECT_EQ("EACCES", OpenAs(kOutsider, {kConverterGroup}, "plan.srj"));
  EXPECT_EQ("EACCES", OpenAs(kOutsider, {}, "plan.srj"));
}

// A colleague replaces a file of the team's group in the team's setgid
// folder: the group and the mode stay, and the owner keeps its access.
TEST_F(ReadersTest, ColleagueInASharedFolder) {
  if (!NeedsRoot())
    GTEST_SKIP() << "needs root";
  if (!AccessListsHere())
    GTEST_SKIP() << "no access lists on this file system";
  MakeDirs("team");
  ASSERT_EQ(0, chown(Path("team").c_str(), kOwner, kTeam));
  ASSERT_EQ(0, chmod(Path("team").c_str(), 02775));
  WriteFile("team/plan.roz", Data("utf8_header_three_trains.roz"));
  WriteOld("team/plan.srj", kOwner, kTeam, 0660);
  RunOptions options;
  options.as_user = kConverter;
  options.as_group = kTeam;
  const RunResult r = Run({"team/plan.roz"}, options);
  EXPECT_EQ(Started("team/plan.roz", "team/plan.srj") + "wykonano\r\n", r.out);
  EXPECT_EQ(0, r.exit_code);
  EXPECT_EQ(Data("utf8_header_three_trains.srj"), ReadFile("team/plan.srj"));
  EXPECT_EQ((std::vector<std::string>{"plan.roz", "plan.srj"}), List("team"));
  EXPECT_EQ("4002:5001 0660 u::rw-,u:4001:rw-,g::rw-,m::rw-,o::---",
            Protections("team/plan.srj"));
  EXPECT_EQ("opened", OpenAs(kOwner, {}, "team/plan.srj"));
  EXPECT_EQ("opened", OpenAs(kOutsider, {kTeam}, "team/plan.srj"));
  EXPECT_EQ("EACCES", OpenAs(kOutsider, {}, "team/plan.srj"));
}

// In a sticky folder that everyone may write, a file that belongs neither
// to the user nor to the folder's owner is not replaced, for root and for
// the folder's owner too, whatever the kernel's own rule says; the file
// stays untouched.
TEST_F(ReadersTest, FilePlantedInASharedFolder) {
  if (!NeedsRoot())
    GTEST_SKIP() << "needs root";
  MakeDirs("shared");
  ASSERT_EQ(0, chown(Path("shared").c_str(), kOutsider, kOutsider));
  ASSERT_EQ(0, chmod(Path("shared").c_str(), 01777));
  WriteFile("shared/plan.roz", "");
  static const struct {
    unsigned file_owner;
    unsigned runner;
    bool replaced;
  } kCases[] = {
      {kOwner, 0, false},
      {kOwner, kConverter, false},
      {kOwner, kOutsider, false},  // the folder's owner, a stranger's file
      {kOwner, kOwner, true},
      {kOutsider, 0, true},  // the folder owner's file
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::to_string(c.file_owner) + " run by " +
                 std::to_string(c.runner));
    WriteOld("shared/plan.srj", c.file_owner, c.file_owner, 0666);
    RunOptions options;
    if (c.runner != 0)
      options.as_user = c.runner;
    const RunResult r = Run({"shared/plan.roz"}, options);
    if (c.replaced) {
      EXPECT_EQ(Started("shared/plan.roz", "shared/plan.srj") + "wykonano\r\n",
                r.out);
      EXPECT_EQ(0, r.exit_code);
      EXPECT_EQ("wersja mrj 1 utf8 tab 0\r\n\r\n", ReadFile("shared/plan.srj"));
    } else {
      EXPECT_EQ(Started("shared/plan.roz", "shared/plan.srj") +
                    CreateError("shared/plan.srj", "Permission denied"),
                r.out);
      EXPECT_EQ(1, r.exit_code);
      EXPECT_EQ(kOld, ReadFile("shared/plan.srj"));
      EXPECT_EQ(std::to_string(c.file_owner) + ":" +
                    std::to_string(c.file_owner) + " 0666 none",
                Protections("shared/plan.srj"));
    }
    EXPECT_EQ((std::vector<std::string>{"plan.roz", "plan.srj"}),
              List("shared"));
    ASSERT_EQ(0, unlink(Path("shared/plan.srj").c_str()));
  }
}

// The folder's flush fails after the rename (injected by strace on the
// folder alone): the file counts as not converted, but its output is in
// place and is the run's, so the second input that gives the same name is
// refused.
TEST_F(ReadersTest, FolderThatCannotBeFlushed) {
  const char* asan = std::getenv("ASAN_OPTIONS");
  const std::vector<std::string> strace = {
      "env",
      // LeakSanitizer cannot run under ptrace.
      std::string("ASAN_OPTIONS=") +
          (asan != nullptr ? std::string(asan) + ":" : "") + "detect_leaks=0",
      "strace", "-f", "-o", "/dev/null", "-P", dir(), "-e", "trace=fsync", "-e",
      "inject=fsync:error=EIO"};
  std::string probe = "strace -o /dev/null -e inject=fsync:error=EIO true";
  if (std::system((probe + " 2>/dev/null").c_str()) != 0) {
    std::printf("[  NOTICE  ] strace missing or not allowed here\n");
    GTEST_SKIP() << "strace missing or not allowed here";
  }
  WriteFile("plan.roz", Data("utf8_header_three_trains.roz"));
  WriteFile("plan", "");
  RunOptions options;
  options.prefix = strace;
  const RunResult r = Run({"plan.roz", "plan"}, options);
  EXPECT_EQ(Started("plan.roz", "plan.srj") +
                "Exception at 00000000: EWriteError:\nStream write error.\r\n" +
                Started("plan", "plan.srj") +
                CreateError("plan.srj", "File exists") +
                "przekonwertowano 0 z 2 plikow\r\n",
            r.out);
  EXPECT_EQ(1, r.exit_code);
  EXPECT_EQ(Data("utf8_header_three_trains.srj"), ReadFile("plan.srj"));
  EXPECT_EQ((std::vector<std::string>{"plan", "plan.roz", "plan.srj"}), List());
}

}  // namespace
}  // namespace e2e
