// tests/files/access_list_posix_test.cc: the permissions and access ACL of
// a new file that could not keep the old file's owner or group.
#include "files/keep/access_list_posix.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "tests/acl_text.h"

namespace files {
namespace {

struct stat Old(mode_t mode) {
  struct stat st = {};
  st.st_mode = S_IFREG | mode;
  st.st_uid = 4001;
  st.st_gid = 5001;
  return st;
}

std::string Octal(mode_t mode) {
  char text[8];
  std::snprintf(text, sizeof text, "%04o", mode);
  return text;
}

TEST(NarrowAccessList, NobodyGains) {
  static const struct {
    mode_t mode;
    const char* acl;  // of the old file; "" for none
    bool owner_kept;
    bool group_kept;
    const char* want_mode;
    const char* want_acl;
  } kCases[] = {
      // Another user converts: the new group gets what others had, the old
      // owner an entry of its own, the named entry stays.
      {0660, "u::rw-,u:4002:rw-,g::r--,m::rw-,o::---", false, false, "0600",
       "u::rw-,u:4001:rw-,u:4002:rw-,g::---,m::rw-,o::---"},
      // The mask widens for the old owner alone: every entry it limited is
      // first lowered to what the old mask let it do.
      {0644, "u::rw-,u:4002:rwx,g::r-x,g:77:rw-,m::r--,o::r--", false, true,
       "0644", "u::rw-,u:4001:rw-,u:4002:r--,g::r--,g:77:r--,m::rw-,o::r--"},
      // No ACL before: one made from the permission bits.
      {0640, "", false, false, "0600",
       "u::rw-,u:4001:rw-,g::---,m::rw-,o::---"},
      {0640, "", false, true, "0640", "u::rw-,u:4001:rw-,g::r--,m::rw-,o::---"},
      // Set-id bits go with the id that is not kept.
      {04755, "", false, true, "0755",
       "u::rwx,u:4001:rwx,g::r-x,m::rwx,o::r-x"},
      // The owner kept, the group not: the mask and named entries stay.
      {02664, "u::rw-,u:4002:r--,g::rw-,m::rw-,o::r--", true, false, "0644",
       "u::rw-,u:4002:r--,g::r--,m::rw-,o::r--"},
      // An entry for the owner counted for nobody: the owner's rights now.
      {0400, "u::r--,u:4001:rwx,g::---,m::rwx,o::---", false, true, "0400",
       "u::r--,u:4001:r--,g::---,m::r--,o::---"},
      // A minimal ACL: no mask to lower by.
      {0640, "u::rw-,g::r--,o::---", false, true, "0640",
       "u::rw-,u:4001:rw-,g::r--,m::rw-,o::---"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(c.acl) + " mode " + Octal(c.mode));
    const struct stat old = Old(c.mode);
    std::string narrowed;
    const std::string raw = *c.acl != '\0' ? tests::AclRaw(c.acl) : "";
    ASSERT_TRUE(
        NarrowAccessList(raw, old, c.owner_kept, c.group_kept, &narrowed));
    EXPECT_EQ(c.want_acl, tests::AclText(narrowed));
    EXPECT_EQ(c.want_mode, Octal(NarrowMode(old, c.owner_kept, c.group_kept)));
  }
}

TEST(NarrowAccessList, RefusesWhatIsNoAccessList) {
  const struct stat old = Old(0640);
  std::string narrowed;
  EXPECT_FALSE(NarrowAccessList(std::string("\x01\0\0\0", 4), old, false, false,
                                &narrowed));
  EXPECT_FALSE(NarrowAccessList(tests::AclRaw("u::rw-,g::r--,o::---") + "x",
                                old, false, false, &narrowed));
  EXPECT_FALSE(NarrowAccessList(tests::AclRaw("u::rw-,o::---"), old, false,
                                false, &narrowed));
}

}  // namespace
}  // namespace files
