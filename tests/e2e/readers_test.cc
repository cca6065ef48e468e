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
#include <utility>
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
constexpr unsigned kStranger = 4004;
constexpr unsigned kLoner = 4005;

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
  // What user \a uid with \a groups may open \a name for: "r" reading,
  // "w" writing, "b" both at once, "-" where refused.
  std::string RightsOf(unsigned uid, const std::vector<gid_t>& groups,
                       const std::string& name) const {
    return tests::AsUser(uid, groups, [&] {
      std::string rights;
      for (const auto& [flags, letter] :
           {std::pair{O_RDONLY, 'r'}, {O_WRONLY, 'w'}, {O_RDWR, 'b'}}) {
        const int fd = open(Path(name).c_str(), flags | O_NOCTTY | O_CLOEXEC);
        rights += fd >= 0 ? letter : '-';
        if (fd >= 0)
          close(fd);
      }
      return rights;
    });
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
// That user converts: the file cannot keep its owner or group, so the old
// group and the old owner keep their access through entries of their own,
// and the group it gets has no more than others had; the named entry stays.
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
  EXPECT_EQ(
      "4002:4100 0660 u::rw-,u:4001:rw-,u:4002:rw-,g::---,g:5001:r--,m::rw-,"
      "o::---",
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

// A file of 4001 and the team, saved by 4002, who is not in the team: a
// member of the team (4003) may do with the new file exactly what it could
// do with the old one, also where the team's entry gave less than others
// had, and a member of 4002's group (4004) no more. The last rows: 4002's
// own file of the team's group, which keeps its owner and loses its group.
TEST_F(ReadersTest, LostGroupGivesNobodyMore) {
  if (!NeedsRoot())
    GTEST_SKIP() << "needs root";
  if (!AccessListsHere())
    GTEST_SKIP() << "no access lists on this file system";
  ASSERT_EQ(0, chmod(dir().c_str(), 0777));
  WriteFile("plan.roz", Data("utf8_header_three_trains.roz"));
  ASSERT_EQ(0, chmod(Path("plan.roz").c_str(), 0644));
  static const struct {
    unsigned owner;
    mode_t mode;
    const char* acl;
  } kCases[] = {
      {kOwner, 0606, ""},
      {kOwner, 0604, "u::rw-,u:4002:rw-,g::---,m::rw-,o::r--"},
      {kOwner, 0606, "u::rw-,u:4002:rw-,g::---,g:4100:---,m::rw-,o::rw-"},
      {kOwner, 0602, ""},
      {kOwner, 0642, "u::rw-,g::rw-,m::r--,o::-w-"},
      {kConverter, 0606, ""},
      {kConverter, 0642, "u::rw-,g::rw-,m::r--,o::-w-"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::to_string(c.owner) + " " + std::to_string(c.mode) + " " +
                 c.acl);
    WriteOld("plan.srj", c.owner, kTeam, c.mode, c.acl);
    const std::string member = RightsOf(kOutsider, {kTeam}, "plan.srj");
    const std::string stranger =
        RightsOf(kStranger, {kConverterGroup}, "plan.srj");
    RunOptions options;
    options.as_user = kConverter;
    options.as_group = kConverterGroup;
    const RunResult r = Run({"plan.roz"}, options);
    EXPECT_EQ(Started("plan.roz", "plan.srj") + "wykonano\r\n", r.out);
    EXPECT_EQ(Data("utf8_header_three_trains.srj"), ReadFile("plan.srj"));
    EXPECT_EQ("4002:4100", Protections("plan.srj").substr(0, 9));
    EXPECT_EQ(member, RightsOf(kOutsider, {kTeam}, "plan.srj"))
        << Protections("plan.srj");
    // Someone in both groups must not gain: the new group gets no more
    // than the team had, so 4002's group may lose what others have.
    const std::string now = RightsOf(kStranger, {kConverterGroup}, "plan.srj");
    for (size_t i = 0; i < now.size(); ++i)
      EXPECT_TRUE(now[i] == '-' || now[i] == stranger[i]) << stranger << now;
    EXPECT_EQ(RightsOf(kOutsider, {kTeam, kConverterGroup}, "plan.srj"),
              RightsOf(kOutsider, {kTeam}, "plan.srj"));
    ASSERT_EQ(0, unlink(Path("plan.srj").c_str()));
  }
}

// A new output is read by nobody who could not read its input: its group
// reads where the input's group did, others where the input's others did;
// an output of another group (a folder's set-group-id) is read by its group
// and others only where every class of the input was; entries that the
// folder's default ACL gives lose read the same way.
TEST_F(ReadersTest, NewOutputReadAsItsInput) {
  if (!NeedsRoot())
    GTEST_SKIP() << "needs root";
  MakeDirs("own");
  MakeDirs("other");
  MakeDirs("acl");
  for (const char* folder : {"own", "other", "acl"})
    ASSERT_EQ(0, chown(Path(folder).c_str(), kOwner, kTeam));
  ASSERT_EQ(0, chown(Path("other").c_str(), kOwner, kConverterGroup));
  ASSERT_EQ(0, chmod(Path("other").c_str(), 02755));
  const std::string folder_default =
      tests::AclRaw("u::rwx,u:4005:rw-,g::r-x,g:4100:r--,m::rwx,o::r-x");
  const bool acl =
      setxattr(Path("acl").c_str(), "system.posix_acl_default",
               folder_default.data(), folder_default.size(), 0) == 0;
  static const struct {
    const char* folder;
    mode_t input;
    const char* want;
  } kCases[] = {
      {"own", 0600, "4001:5001 0600 none"},
      {"own", 0640, "4001:5001 0640 none"},
      {"own", 0604, "4001:5001 0604 none"},
      {"own", 0644, "4001:5001 0644 none"},
      {"other", 0640, "4001:4100 0600 none"},
      {"other", 0644, "4001:4100 0644 none"},
      {"acl", 0644,
       "4001:5001 0664 u::rw-,u:4005:rw-,g::r-x,g:4100:r--,m::rw-,o::r--"},
      {"acl", 0640,
       "4001:5001 0660 u::rw-,u:4005:-w-,g::r-x,g:4100:---,m::rw-,o::---"},
  };
  const mode_t mask = umask(022);
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(c.folder) + " " + std::to_string(c.input));
    if (std::string(c.folder) == "acl" && !acl) {
      std::printf("[  NOTICE  ] no access lists here: row skipped\n");
      continue;
    }
    const std::string input = std::string(c.folder) + "/plan.roz";
    const std::string output = std::string(c.folder) + "/plan.srj";
    WriteFile(input, Data("utf8_header_three_trains.roz"));
    ASSERT_EQ(0, chown(Path(input).c_str(), kOwner, kTeam));
    removexattr(Path(input).c_str(), "system.posix_acl_access");
    ASSERT_EQ(0, chmod(Path(input).c_str(), c.input));
    unlink(Path(output).c_str());
    RunOptions options;
    options.as_user = kOwner;
    options.as_group = kTeam;
    const RunResult r = Run({input}, options);
    EXPECT_EQ(Started(input, output) + "wykonano\r\n", r.out);
    EXPECT_EQ(c.want, Protections(output));
    for (const auto& [uid, groups] :
         std::vector<std::pair<unsigned, std::vector<gid_t>>>{
             {kOutsider, {kTeam}},
             {kStranger, {kConverterGroup}},
             {kLoner, {}},
             {kLoner, {kTeam, kConverterGroup}}}) {
      SCOPED_TRACE(uid);
      const bool could = OpenAs(uid, groups, input) == "opened";
      const bool can = OpenAs(uid, groups, output) == "opened";
      EXPECT_TRUE(could || !can);
    }
  }
  umask(mask);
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
