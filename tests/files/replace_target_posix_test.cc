// tests/files/replace_target_posix_test.cc: following the links at an output,
// the check that it may be replaced, and passing its owner, group and mode
// on to the file that replaces it, for root and for another user.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "files/replace_target.h"
#include "tests/in_child.h"
#include "tests/temp_directory.h"
namespace files {
namespace {

constexpr uid_t kNobody = 65534;
constexpr gid_t kNogroup = 65534;
constexpr gid_t kShared = 4242;  // a group that nobody is made a member of

// What \a action returns in a child process that runs as nobody, with
// \a groups as its supplementary groups.
template <typename Action>
std::string AsNobody(const std::vector<gid_t>& groups, Action action) {
  return tests::InChild([&] {
    if (setgroups(groups.size(), groups.data()) != 0 || setgid(kNogroup) != 0 ||
        setuid(kNobody) != 0)
      return std::string("cannot become nobody");
    return std::string(action());
  });
}

class ReplaceTargetTest : public tests::TempDirectoryTest {
 protected:
  ReplaceTargetTest() : TempDirectoryTest("mirtalon_rt", 0777) {}

  void Write(const std::string& name, mode_t mode) {
    std::ofstream(Path(name)) << "old";
    ASSERT_EQ(0, chmod(Path(name).c_str(), mode));
  }
  void Link(const std::string& text, const std::string& name) {
    ASSERT_EQ(0, symlink(text.c_str(), Path(name).c_str())) << name;
  }

  // "owner:group mode" of a new file that took what \a name carries.
  std::string PassedOn(const std::string& name) const {
    struct stat existing;
    if (stat(Path(name).c_str(), &existing) != 0)
      return "no file";
    const std::string temporary = Path("temporary." + std::to_string(getpid()));
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (fd < 0)
      return "cannot create";
    const int error = PassOnOwnerAndMode(fd, existing);
    struct stat st;
    fstat(fd, &st);
    close(fd);
    unlink(temporary.c_str());
    char mode[8];
    snprintf(mode, sizeof mode, "%04o", st.st_mode & 07777);
    return std::to_string(st.st_uid) + ":" + std::to_string(st.st_gid) + " " +
           mode + (error != 0 ? " error" : "");
  }
};

TEST_F(ReplaceTargetTest, ResolveFollowsEveryLink) {
  ASSERT_EQ(0, mkdir(Path("sub").c_str(), 0755));
  Write("plan.srj", 0644);
  Link("plan.srj", "relative");
  Link(Path("plan.srj"), "absolute");
  Link("relative", "chain");
  Link("../plan.srj", "sub/up");
  Link("sub/up", "through_sub");  // its second link is read from sub
  Link("missing/new.srj", "dangling");
  static const struct {
    const char* name;
    std::string want;
  } kCases[] = {
      {"plan.srj", "plan.srj"},
      {"missing.srj", "missing.srj"},
      {"relative", "plan.srj"},
      {"absolute", "plan.srj"},
      {"chain", "plan.srj"},
      {"sub/up", "sub/../plan.srj"},
      {"through_sub", "sub/../plan.srj"},
      {"dangling", "missing/new.srj"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    std::string file;
    EXPECT_EQ(0, ResolveOutputPath(Path(c.name), &file));
    EXPECT_EQ(Path(c.want), file);
  }
  // A bare name stays bare.
  std::string file;
  EXPECT_EQ(0, ResolveOutputPath("plan.srj", &file));
  EXPECT_EQ("plan.srj", file);
}

TEST_F(ReplaceTargetTest, ResolveStopsAtALoop) {
  Link("loop_b", "loop_a");
  Link("loop_a", "loop_b");
  std::string file;
  EXPECT_EQ(ELOOP, ResolveOutputPath(Path("loop_a"), &file));
  EXPECT_EQ(Path("loop_a"), file);
}

TEST_F(ReplaceTargetTest, CheckReplaceable) {
  Write("writable.srj", 0666);
  Write("read_only.srj", 0444);
  ASSERT_EQ(0, mkdir(Path("directory.srj").c_str(), 0777));
  ASSERT_EQ(0, mkfifo(Path("pipe.srj").c_str(), 0666));
  static const struct {
    const char* name;
    int want_as_nobody;
    int want_as_root;  // root writes any file, as an in-place write would
    bool exists;
  } kCases[] = {
      {"writable.srj", 0, 0, true},
      {"read_only.srj", EACCES, 0, true},
      {"missing.srj", 0, 0, false},
      {"directory.srj", 0, 0, false},  // the rename refuses it
      {"pipe.srj", EPERM, EPERM, false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::string path = Path(c.name);
    auto check = [&] {
      struct stat existing;
      bool exists = false;
      const int error = CheckReplaceable(path, &existing, &exists);
      return std::to_string(error) + (exists ? " exists" : "");
    };
    const std::string exists = c.exists ? " exists" : "";
    if (geteuid() == 0) {
      EXPECT_EQ(std::to_string(c.want_as_root) + (c.want_as_root ? "" : exists),
                check());
    }
    EXPECT_EQ(
        std::to_string(c.want_as_nobody) + (c.want_as_nobody ? "" : exists),
        geteuid() == 0 ? AsNobody({}, check) : check());
  }
}

// fchown with owner and group, then the group alone, then nothing; the mode
// last, so that set-id bits survive the change of owner.
TEST_F(ReplaceTargetTest, OwnerGroupAndModePassOn) {
  if (geteuid() != 0) {
    GTEST_SKIP() << "giving files to other users needs root";
  }
  Write("nobody.srj", 06750);
  ASSERT_EQ(0, chown(Path("nobody.srj").c_str(), kNobody, kShared));
  ASSERT_EQ(0, chmod(Path("nobody.srj").c_str(), 06750));
  Write("root_shared.srj", 0660);
  ASSERT_EQ(0, chown(Path("root_shared.srj").c_str(), 0, kShared));
  Write("root_private.srj", 0600);

  EXPECT_EQ("65534:4242 6750", PassedOn("nobody.srj"));
  EXPECT_EQ("0:4242 0660", PassedOn("root_shared.srj"));
  EXPECT_EQ("0:0 0600", PassedOn("root_private.srj"));
  // Nobody, a member of the shared group, may give the file that group.
  EXPECT_EQ("65534:4242 0660",
            AsNobody({kShared}, [&] { return PassedOn("root_shared.srj"); }));
  // Without it, the file keeps nobody's own owner and group.
  EXPECT_EQ("65534:65534 0660",
            AsNobody({}, [&] { return PassedOn("root_shared.srj"); }));
  EXPECT_EQ("65534:65534 0600",
            AsNobody({}, [&] { return PassedOn("root_private.srj"); }));
}

}  // namespace
}  // namespace files
