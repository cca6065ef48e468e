// tests/files/access_list_posix_test.cc: access lists in the kernel's form.
#include "files/keep/access_list_posix.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/acl_text.h"

namespace files {
namespace {

TEST(AccessListPosix, ReadAndWrittenBack) {
  for (const char* text :
       {"u::rw-,g::r--,o::---", "u::rw-,g::r--,m::r--,o::---",
        "u::rw-,u:4001:rwx,u:4002:r--,g::---,g:5001:-w-,m::rwx,o::--x"}) {
    SCOPED_TRACE(text);
    AccessList list;
    ASSERT_TRUE(ParseAccessList(tests::AclRaw(text), &list));
    EXPECT_EQ(text, tests::AclText(FormatAccessList(list)));
  }
  // Written in the kernel's order, whatever the order given.
  const AccessList shuffled = {
      {kOtherEntry, 0, kNoId},  {kNamedGroupEntry, 4, 7},
      {kOwnerEntry, 6, kNoId},  {kMaskEntry, 4, kNoId},
      {kNamedGroupEntry, 2, 3}, {kGroupEntry, 0, kNoId}};
  EXPECT_EQ("u::rw-,g::---,g:3:-w-,g:7:r--,m::r--,o::---",
            tests::AclText(FormatAccessList(shuffled)));
}

TEST(AccessListPosix, RefusesWhatIsNoAccessList) {
  AccessList list;
  EXPECT_FALSE(ParseAccessList(std::string("\x01\0\0\0", 4), &list));
  EXPECT_FALSE(ParseAccessList("", &list));
  EXPECT_FALSE(
      ParseAccessList(tests::AclRaw("u::rw-,g::r--,o::---") + "x", &list));
  EXPECT_FALSE(ParseAccessList(tests::AclRaw("u::rw-,o::---"), &list));
  EXPECT_FALSE(
      ParseAccessList(tests::AclRaw("u::rw-,g::r--,o::---,o::---"), &list));
  EXPECT_FALSE(
      ParseAccessList(tests::AclRaw("u::rw-,u:1:r--,g::r--,o::---"), &list));
}

}  // namespace
}  // namespace files
