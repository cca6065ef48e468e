// tests/files/replace_target_posix_test.cc: following the links at an output
// under the rule for shared folders, the check that it may be replaced, and
// passing what it carries on to the file that replaces it, for root and for
// other users.
#include "files/keep/replace_target_posix.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "files/input/folder.h"
#include "files/input/folder_posix.h"
#include "files/input/link_walk_posix.h"
#include "files/save/output_place_posix.h"
#include "tests/acl_text.h"
#include "tests/as_user.h"
#include "tests/temp_directory.h"

namespace files {
namespace {

constexpr uid_t kNobody = 65534;
constexpr gid_t kShared = 4242;   // a group that nobody is made a member of
constexpr uid_t kPlanter = 4001;  // users without accounts
constexpr uid_t kThird = 4002;

// A raw access ACL as the kernel keeps it in system.posix_acl_access: the
// owner rw, a named user with read, the group nothing, the mask read, the
// others nothing.
std::string AccessList(uid_t named_user) {
  std::string raw;
  auto put = [&](uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
      raw += static_cast<char>((value >> (8 * i)) & 0xff);
  };
  put(2, 4);  // version
  const struct {
    uint32_t tag, perm, id;
  } kEntries[] = {{0x01, 6, ~0u},
                  {0x02, 4, named_user},
                  {0x04, 0, ~0u},
                  {0x10, 4, ~0u},
                  {0x20, 0, ~0u}};
  for (const auto& e : kEntries) {
    put(e.tag, 2);
    put(e.perm, 2);
    put(e.id, 4);
  }
  return raw;
}

// Value of attribute \a key of \a path, or "(none)".
std::string Attribute(const std::string& path, const char* key) {
  char value[1024];
  const ssize_t n = lgetxattr(path.c_str(), key, value, sizeof value);
  return n < 0 ? "(none)" : std::string(value, static_cast<size_t>(n));
}

// "same" when \a path has \a acl as its access ACL, "none" without one.
std::string AccessListOf(const std::string& path, const std::string& acl) {
  const std::string value = Attribute(path, "system.posix_acl_access");
  return value == acl ? "same" : value == "(none)" ? "none" : "other";
}

class ReplaceTargetTest : public tests::TempDirectoryTest {
 protected:
  ReplaceTargetTest() : TempDirectoryTest("mirtalon_rt", 0777) {}

  void Write(const std::string& name, mode_t mode) {
    std::ofstream(Path(name)) << "old";
    ASSERT_EQ(0, chmod(Path(name).c_str(), mode));
  }
  void Link(const std::string& text, const std::string& name, uid_t owner = 0) {
    ASSERT_EQ(0, symlink(text.c_str(), Path(name).c_str())) << name;
    if (owner != 0) {
      ASSERT_EQ(0, lchown(Path(name).c_str(), owner, owner)) << name;
    }
  }

  // Where a save to \a path writes: the directory's path and the name, or
  // the error.
  static std::string Place(const std::string& path) {
    const Folder folder(path);
    OutputPlace place;
    const int error = folder.impl().error != 0
                          ? folder.impl().error
                          : OpenOutputPlace(folder.impl().fd.get(),
                                            NameInFolder(path), &place);
    if (error != 0)
      return std::string("error ") + strerrorname_np(error);
    char reached[4096];
    const std::string fd =
        "/proc/self/fd/" + std::to_string(place.directory.get());
    const ssize_t n = readlink(fd.c_str(), reached, sizeof reached);
    return std::string(reached, n < 0 ? 0 : static_cast<size_t>(n)) + "/" +
           place.name;
  }

  // Passes what \a name carries on to a new file made in the test's
  // directory, and returns \a describe of that file.
  template <typename Describe>
  std::string PassedOn(const std::string& name, Describe describe) const {
    struct stat existing;
    if (stat(Path(name).c_str(), &existing) != 0)
      return "no file";
    const std::string temporary = "temporary." + std::to_string(getpid());
    const int fd =
        open(Path(temporary).c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (fd < 0)
      return "cannot create";
    const int directory = open(dir_.c_str(), O_RDONLY | O_DIRECTORY);
    const int error = PassOnProtections(directory, name, existing, fd);
    close(directory);
    const std::string result = describe(fd, Path(temporary));
    close(fd);
    unlink(Path(temporary).c_str());
    return result +
           (error != 0 ? std::string(" error ") + strerrorname_np(error) : "");
  }
  // "owner:group mode acl" of a new file that took what \a name carries.
  std::string PassedOn(const std::string& name) const {
    return PassedOn(name, [](int fd, const std::string& path) {
      struct stat st;
      fstat(fd, &st);
      char mode[8];
      snprintf(mode, sizeof mode, "%04o", st.st_mode & 07777);
      return std::to_string(st.st_uid) + ":" + std::to_string(st.st_gid) + " " +
             mode + " " + tests::AclOf(path);
    });
  }
};

TEST_F(ReplaceTargetTest, PlaceFollowsEveryLink) {
  ASSERT_EQ(0, mkdir(Path("sub").c_str(), 0755));
  Write("plan.srj", 0644);
  Link("plan.srj", "relative");
  Link(Path("plan.srj"), "absolute");
  Link("relative", "chain");
  Link("../plan.srj", "sub/up");
  Link("sub/up", "through_sub");  // its second link is read from sub
  Link("missing/new.srj", "dangling");
  Link("sub/new.srj", "dangling_in_sub");
  Link("sub", "sub_link");
  Link("sub_link/../plan.srj", "through_folder_link");
  static const struct {
    const char* name;
    const char* want;  // in the test's directory, or the error
  } kCases[] = {
      {"plan.srj", "plan.srj"},
      {"missing.srj", "missing.srj"},
      {"relative", "plan.srj"},
      {"absolute", "plan.srj"},
      {"chain", "plan.srj"},
      {"sub/up", "plan.srj"},
      {"through_sub", "plan.srj"},
      {"dangling", "error ENOENT"},
      {"dangling_in_sub", "sub/new.srj"},
      {"through_folder_link", "plan.srj"},
      {"sub", "sub"},  // a folder: the check refuses it
      {"missing/plan.srj", "error ENOENT"},
      {"plan.srj/x.srj", "error ENOTDIR"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::string want = c.want;
    EXPECT_EQ(want.rfind("error", 0) == 0 ? want : Path(want),
              Place(Path(c.name)));
  }
  // A bare name is in the working directory.
  char cwd[4096];
  ASSERT_NE(nullptr, getcwd(cwd, sizeof cwd));
  EXPECT_EQ(std::string(cwd) + "/plan.srj", Place("plan.srj"));
}

TEST_F(ReplaceTargetTest, PlaceStopsAtALoop) {
  Link("loop_b", "loop_a");
  Link("loop_a", "loop_b");
  EXPECT_EQ("error ELOOP", Place(Path("loop_a")));
}

// The rule the kernel applies to links in a sticky, world-writable folder,
// whether or not it is switched on.
TEST(MayFollowLink, Rule) {
  const uid_t me = geteuid();
  const uid_t other = me + 1;
  const uid_t third = me + 2;
  static const struct {
    mode_t folder_mode;
    bool folder_mine;  // else the folder belongs to `third`
    bool link_mine;    // else the link belongs to `other`
    bool link_of_folder_owner;
    bool want;
  } kCases[] = {
      {01777, false, false, false, false},  // planted by another user
      {01777, false, true, false, true},    // the user's own link
      {01777, false, false, true, true},    // the folder owner's link
      {01777, true, false, false, false},   // my folder, another's link
      {00777, false, false, false, true},   // not sticky
      {01775, false, false, false, true},   // not world-writable
      {01757, false, false, false, false},  // others may write, group not
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.folder_mode);
    struct stat folder = {};
    folder.st_mode = S_IFDIR | c.folder_mode;
    folder.st_uid = c.folder_mine ? me : third;
    const uid_t link_owner = c.link_mine              ? me
                             : c.link_of_folder_owner ? folder.st_uid
                                                      : other;
    EXPECT_EQ(c.want, MayFollowLink(folder, link_owner));
  }
}

// A link planted in a shared folder stops the walk for root too, wherever
// it lies on the way: at the name, or as a folder the target passes.
TEST_F(ReplaceTargetTest, PlaceRefusesAPlantedLink) {
  if (geteuid() != 0)
    GTEST_SKIP() << "planting a link of another user needs root";
  ASSERT_EQ(0, mkdir(Path("shared").c_str(), 01777));
  ASSERT_EQ(0, chmod(Path("shared").c_str(), 01777));
  ASSERT_EQ(0, mkdir(Path("real").c_str(), 0777));
  Write("real/plan.srj", 0666);
  Link("../real/plan.srj", "shared/planted", kPlanter);
  Link("../real", "shared/folder", kPlanter);
  Link("../real/plan.srj", "shared/own", 0);
  Link("shared/folder/plan.srj", "through_planted_folder");
  static const struct {
    const char* name;
    uid_t runner;
    const char* want;
  } kCases[] = {
      {"shared/planted", 0, "error EACCES"},
      {"shared/planted", kThird, "error EACCES"},
      {"shared/planted", kPlanter, "real/plan.srj"},
      {"shared/own", kPlanter, "real/plan.srj"},  // the folder owner's
      {"through_planted_folder", 0, "error EACCES"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(c.name) + " as " + std::to_string(c.runner));
    const std::string want = c.want;
    const std::string expected =
        want.rfind("error", 0) == 0 ? want : Path(want);
    auto place = [&] { return Place(Path(c.name)); };
    EXPECT_EQ(expected,
              c.runner == 0 ? place() : tests::AsUser(c.runner, {}, place));
  }
}

TEST_F(ReplaceTargetTest, CheckReplaceable) {
  Write("writable.srj", 0666);
  Write("read_only.srj", 0444);
  ASSERT_EQ(0, mkdir(Path("directory.srj").c_str(), 0777));
  ASSERT_EQ(0, mkfifo(Path("pipe.srj").c_str(), 0666));
  Link("writable.srj", "link.srj");
  static const struct {
    const char* name;
    int want_as_nobody;
    int want_as_root;  // root writes any file, as an in-place write would
    bool exists;
  } kCases[] = {
      {"writable.srj", 0, 0, true},
      {"read_only.srj", EACCES, 0, true},
      {"missing.srj", 0, 0, false},
      {"directory.srj", EISDIR, EISDIR, false},
      {"pipe.srj", EPERM, EPERM, false},
      {"link.srj", ELOOP, ELOOP, false},  // a link put there since
  };
  const int directory = open(dir_.c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_LE(0, directory);
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    auto check = [&] {
      ExistingOutput existing;
      const int error = CheckReplaceable(directory, c.name, &existing);
      return std::to_string(error) + (existing.exists ? " exists" : "");
    };
    const std::string exists = c.exists ? " exists" : "";
    if (geteuid() == 0) {
      EXPECT_EQ(std::to_string(c.want_as_root) + (c.want_as_root ? "" : exists),
                check());
    }
    EXPECT_EQ(
        std::to_string(c.want_as_nobody) + (c.want_as_nobody ? "" : exists),
        geteuid() == 0 ? tests::AsUser(kNobody, {}, check) : check());
  }
  close(directory);
}

// fchown with owner and group, then the group alone, then nothing; the mode
// after, so that set-id bits survive the change of owner. Without the old
// group, the group gets what others had; without the old owner, the owner
// keeps its rights through an ACL entry.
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

  EXPECT_EQ("65534:4242 6750 none", PassedOn("nobody.srj"));
  EXPECT_EQ("0:4242 0660 none", PassedOn("root_shared.srj"));
  EXPECT_EQ("0:0 0600 none", PassedOn("root_private.srj"));
  // Nobody, a member of the shared group, may give the file that group.
  EXPECT_EQ("65534:4242 0660 u::rw-,u:0:rw-,g::rw-,m::rw-,o::---",
            tests::AsUser(kNobody, {kShared},
                          [&] { return PassedOn("root_shared.srj"); }));
  // Without it, the file keeps nobody's own owner and group.
  EXPECT_EQ(
      "65534:65534 0660 u::rw-,u:0:rw-,g::---,m::rw-,o::---",
      tests::AsUser(kNobody, {}, [&] { return PassedOn("root_shared.srj"); }));
  EXPECT_EQ(
      "65534:65534 0660 u::rw-,u:0:rw-,g::---,m::rw-,o::---",
      tests::AsUser(kNobody, {}, [&] { return PassedOn("root_private.srj"); }));
}

// The access ACL is copied byte for byte and sets the group bits as its
// mask; a file without one loses the ACL it inherited from its folder; the
// user's attributes take the place of the new file's own, and trusted ones
// stay behind.
TEST_F(ReplaceTargetTest, AccessListAndAttributesPassOn) {
  Write("with_acl.srj", 0640);
  const std::string acl = AccessList(kPlanter);
  if (setxattr(Path("with_acl.srj").c_str(), "system.posix_acl_access",
               acl.data(), acl.size(), 0) != 0)
    GTEST_SKIP() << "no access lists on this file system: " << strerror(errno);
  const bool user_attributes =
      setxattr(Path("with_acl.srj").c_str(), "user.note", "kept", 4, 0) == 0;
  if (geteuid() == 0) {
    ASSERT_EQ(
        0, setxattr(Path("with_acl.srj").c_str(), "trusted.mark", "x", 1, 0));
  }
  Write("plain.srj", 0600);
  // The default ACL of the folder reaches every file made in it from now on,
  // the new file of PassedOn included.
  ASSERT_EQ(0, setxattr(dir_.c_str(), "system.posix_acl_default", acl.data(),
                        acl.size(), 0));
  auto describe = [&](int fd, const std::string& path) {
    struct stat st;
    fstat(fd, &st);
    char mode[8];
    snprintf(mode, sizeof mode, "%04o", st.st_mode & 07777);
    return std::string(mode) + " acl " + AccessListOf(path, acl) + " note " +
           Attribute(path, "user.note") + " trusted " +
           Attribute(path, "trusted.mark");
  };
  EXPECT_EQ(std::string("0640 acl same note ") +
                (user_attributes ? "kept" : "(none)") + " trusted (none)",
            PassedOn("with_acl.srj", describe));
  EXPECT_EQ("0600 acl none note (none) trusted (none)",
            PassedOn("plain.srj", describe));
}

// A file its owner may write but not read is replaced all the same: its
// ACL is read without opening it.
TEST_F(ReplaceTargetTest, WriteOnlyFilePassesOnItsAccessList) {
  if (geteuid() != 0)
    GTEST_SKIP() << "needs a user whom file modes bind";
  Write("write_only.srj", 0200);
  const std::string acl = AccessList(kPlanter);
  if (setxattr(Path("write_only.srj").c_str(), "system.posix_acl_access",
               acl.data(), acl.size(), 0) != 0)
    GTEST_SKIP() << "no access lists on this file system";
  ASSERT_EQ(0, chown(Path("write_only.srj").c_str(), kNobody, kNobody));
  EXPECT_EQ("same", tests::AsUser(kNobody, {}, [&] {
              return PassedOn("write_only.srj",
                              [&](int, const std::string& path) {
                                return AccessListOf(path, acl);
                              });
            }));
}

}  // namespace
}  // namespace files
