// tests/files/readers_posix_test.cc: the owner and group a replaced file
// gets whatever fchown answers (refused for a full quota or an owner
// without an id here, or saying done and changing nothing), the access ACL
// that keeps the old owner's access, and the rule for a file in a shared
// folder at the moment of the replace.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "files/input/folder.h"
#include "files/keep/replace_target_posix.h"
#include "files/keep/save_calls_posix.h"
#include "files/save/atomic_file.h"
#include "tests/acl_text.h"
#include "tests/error_of.h"
#include "tests/list_directory.h"
#include "tests/save_faults.h"
#include "tests/temp_directory.h"

namespace files {
namespace {

constexpr uid_t kOwner = 4001;  // users and a group without accounts
constexpr uid_t kStranger = 4003;
constexpr gid_t kTeam = 5001;

// fchown as file systems and quotas answer it.
enum class Chown {
  kSystem,
  kSaysDone,      // reports success, changes nothing
  kOwnerRefused,  // owner and group refused, the group alone goes through
  kBothRefused,
};

class OwnerCalls : public SaveCallTable {
 public:
  Chown chown = Chown::kSystem;
  int chown_error = 0;
  int access_list_error = 0;  // of setting the access ACL

  int Fchown(int fd, uid_t owner, gid_t group) override {
    const bool group_alone = owner == static_cast<uid_t>(-1);
    if (chown == Chown::kSaysDone)
      return 0;
    if ((chown == Chown::kOwnerRefused && !group_alone) ||
        chown == Chown::kBothRefused)
      return Fail(chown_error);
    return SaveCallTable::Fchown(fd, owner, group);
  }
  int Fsetxattr(int fd, const char* name, const void* value, size_t size,
                int flags) override {
    if (access_list_error != 0 &&
        std::strcmp(name, "system.posix_acl_access") == 0)
      return Fail(access_list_error);
    return SaveCallTable::Fsetxattr(fd, name, value, size, flags);
  }

 private:
  static int Fail(int error) {
    errno = error;
    return -1;
  }
};

class ReadersTest : public tests::TempDirectoryTest {
 protected:
  ReadersTest() : TempDirectoryTest("mirtalon_readers", 0755) {}
  void SetUp() override {
    TempDirectoryTest::SetUp();
    SetSaveCallsForTesting(&calls_);
  }
  void TearDown() override {
    SetSaveCallsForTesting(nullptr);
    TempDirectoryTest::TearDown();
  }

  // Makes \a name of \a owner and \a group with \a mode and the access ACL
  // \a acl (none when empty). False when the ACL cannot be set here.
  bool MakeOld(const std::string& name, uid_t owner, gid_t group, mode_t mode,
               const std::string& acl) const {
    Write(name, "old");
    if (chown(Path(name).c_str(), owner, group) != 0 ||
        chmod(Path(name).c_str(), mode) != 0)
      return false;
    const std::string raw = acl.empty() ? "" : tests::AclRaw(acl);
    return acl.empty() ||
           setxattr(Path(name).c_str(), "system.posix_acl_access", raw.data(),
                    raw.size(), 0) == 0;
  }

  // Passes \a name's protections on to a new file of the running user and
  // returns "owner:group mode acl" of it, or the error.
  std::string PassedOn(const std::string& name) const {
    struct stat existing;
    if (stat(Path(name).c_str(), &existing) != 0)
      return "no file";
    const std::string temporary = Path("temporary");
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    const int directory = open(dir_.c_str(), O_RDONLY | O_DIRECTORY);
    std::string result;
    if (const int error = PassOnProtections(directory, name, existing, fd)) {
      result = std::string("error ") + strerrorname_np(error);
    } else {
      struct stat st;
      fstat(fd, &st);
      char mode[8];
      std::snprintf(mode, sizeof mode, "%04o", st.st_mode & 07777);
      result = std::to_string(st.st_uid) + ":" + std::to_string(st.st_gid) +
               " " + mode + " " + tests::AclOf(temporary);
    }
    close(directory);
    close(fd);
    unlink(temporary.c_str());
    return result;
  }

  OwnerCalls calls_;
};

// Root converts the file of another user; whatever fchown answers, fstat
// tells which ids the new file has, and nobody reads it who could not
// before. Only an ACL that cannot be set refuses the save.
TEST_F(ReadersTest, WhateverFchownAnswers) {
  if (geteuid() != 0)
    GTEST_SKIP() << "giving files to other users needs root";
  const std::string named = "u::rw-,u:4002:rw-,g::r--,m::rw-,o::---";
  static const struct {
    const char* acl;
    Chown chown;
    int chown_error;
    int access_list_error;
    const char* want;
  } kCases[] = {
      {"named", Chown::kSystem, 0, 0,
       "4001:5001 0660 u::rw-,u:4002:rw-,g::r--,m::rw-,o::---"},
      // Some file systems with fixed ids.
      {"named", Chown::kSaysDone, 0, 0,
       "0:0 0660 u::rw-,u:4001:rw-,u:4002:rw-,g::---,m::rw-,o::---"},
      // An owner that has no id in this user namespace; a full quota.
      {"named", Chown::kOwnerRefused, EINVAL, 0,
       "0:5001 0660 u::rw-,u:4001:rw-,u:4002:rw-,g::r--,m::rw-,o::---"},
      {"named", Chown::kOwnerRefused, EDQUOT, 0,
       "0:5001 0660 u::rw-,u:4001:rw-,u:4002:rw-,g::r--,m::rw-,o::---"},
      {"named", Chown::kBothRefused, EDQUOT, 0,
       "0:0 0660 u::rw-,u:4001:rw-,u:4002:rw-,g::---,m::rw-,o::---"},
      {"", Chown::kBothRefused, EDQUOT, 0,
       "0:0 0660 u::rw-,u:4001:rw-,g::---,m::rw-,o::---"},
      // A file system without ACLs: the old owner loses its access.
      {"", Chown::kBothRefused, EDQUOT, EOPNOTSUPP, "0:0 0600 none"},
      {"", Chown::kBothRefused, EDQUOT, EIO, "error EIO"},
      {"named", Chown::kBothRefused, EDQUOT, EOPNOTSUPP, "error EOPNOTSUPP"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(c.acl) + " " + std::to_string(int(c.chown)) + " " +
                 std::to_string(c.chown_error) + " " +
                 std::to_string(c.access_list_error));
    if (!MakeOld("plan.srj", kOwner, kTeam, 0640, *c.acl != '\0' ? named : ""))
      GTEST_SKIP() << "no access lists on this file system";
    calls_.chown = c.chown;
    calls_.chown_error = c.chown_error;
    calls_.access_list_error = c.access_list_error;
    EXPECT_EQ(c.want, PassedOn("plan.srj"));
    ASSERT_EQ(0, unlink(Path("plan.srj").c_str()));
  }
}

// A file put in a sticky folder that everyone may write by a stranger
// while the run goes on is refused at the replace, for root too, and left
// as the stranger made it.
TEST_F(ReadersTest, FilePlantedInASharedFolderDuringTheRun) {
  if (geteuid() != 0)
    GTEST_SKIP() << "planting a file of another user needs root";
  ASSERT_EQ(0, mkdir(Path("shared").c_str(), 01777));
  ASSERT_EQ(0, chmod(Path("shared").c_str(), 01777));
  const std::string output = Path("shared/plan.srj");
  for (const bool named : {false, true}) {
    SCOPED_TRACE(named ? "named" : "self-removing");
    tests::FaultPlan faults;
    if (named)
      faults.NamedOnly();
    EXPECT_EQ("EFCreateError: Unable to create file \"" + output +
                  "\": Permission denied",
              tests::ErrorOf([&] {
                const Folder folder(output);
                AtomicFile file(output, folder, &faults);
                file.Write("new\r\n");
                ASSERT_TRUE(
                    MakeOld("shared/plan.srj", kStranger, kStranger, 0666, ""));
                file.Commit();
              }));
    std::ifstream in(output, std::ios::binary);
    EXPECT_EQ("old", std::string(std::istreambuf_iterator<char>(in),
                                 std::istreambuf_iterator<char>()));
    EXPECT_EQ(std::vector<std::string>{"plan.srj"},
              tests::ListDirectory(Path("shared")));
    ASSERT_EQ(0, unlink(output.c_str()));
  }
}

}  // namespace
}  // namespace files
