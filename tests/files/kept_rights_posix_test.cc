// tests/files/kept_rights_posix_test.cc: the rights a saved file gets, checked
// against a model of the kernel's access algorithm for every request of
// every user in every set of groups: nobody may do with a replaced file
// what they could not do with the old one, nor read a new output who could
// not read its input.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "files/keep/access_list_posix.h"
#include "files/keep/kept_rights.h"
#include "tests/acl_text.h"

namespace files {
namespace {

// Users and groups without accounts: the old output's owner and group, the
// user who saves and that user's group, and a user named nowhere.
constexpr uint32_t kOwner = 4001;
constexpr uint32_t kGroup = 5001;
constexpr uint32_t kSaver = 4002;
constexpr uint32_t kSaverGroup = 4100;
constexpr uint32_t kAnyone = 4999;

// Whether the kernel grants \a request (read 4, write 2, execute 1) to user
// \a user in \a groups on a file of owner \a owner, group \a group and
// access list \a list: the owner class, a named user, then the group class
// (one matching entry must hold the whole request, and the mask too), and
// only a user in none of its groups falls to other. The list is asked only
// where the group bits (the mask) are not all clear; else, as for bits
// alone, the owner, the owning group, then other.
bool Grants(const AccessList& list, uint32_t owner, uint32_t group,
            uint32_t user, const std::set<uint32_t>& groups, uint16_t request) {
  auto holds = [request](uint16_t rights) {
    return (rights & request) == request;
  };
  uint16_t mask = 7;
  uint16_t group_bits = 0;
  bool has_mask = false;
  for (const AccessEntry& e : list) {
    if (e.tag == kMaskEntry) {
      mask = e.rights;
      has_mask = true;
    }
    if (e.tag == kGroupEntry && !has_mask)
      group_bits = e.rights;
  }
  if (has_mask)
    group_bits = mask;
  for (const AccessEntry& e : list) {
    if (e.tag == kOwnerEntry && user == owner)
      return holds(e.rights);
  }
  const bool asked = group_bits != 0;
  for (const AccessEntry& e : list) {
    if (asked && e.tag == kUserEntry && e.id == user)
      return holds(e.rights & mask);
  }
  bool in_class = false;
  for (const AccessEntry& e : list) {
    const bool group_entry =
        e.tag == kGroupEntry || (asked && e.tag == kNamedGroupEntry);
    if (group_entry && groups.count(e.tag == kGroupEntry ? group : e.id) != 0) {
      in_class = true;
      if (holds(e.rights & mask))
        return true;
    }
  }
  if (in_class)
    return false;
  for (const AccessEntry& e : list) {
    if (e.tag == kOtherEntry)
      return holds(e.rights);
  }
  return false;
}

AccessList List(const std::string& text) {
  AccessList list;
  EXPECT_TRUE(ParseAccessList(tests::AclRaw(text), &list)) << text;
  return list;
}

std::string Text(const AccessList& list) {
  return tests::AclText(FormatAccessList(list));
}

// Every set of the groups \a ids.
std::vector<std::set<uint32_t>> Subsets(const std::set<uint32_t>& ids) {
  const std::vector<uint32_t> all(ids.begin(), ids.end());
  std::vector<std::set<uint32_t>> sets;
  for (uint32_t bits = 0; bits < 1u << all.size(); ++bits) {
    std::set<uint32_t> set;
    for (size_t i = 0; i < all.size(); ++i) {
      if (bits >> i & 1)
        set.insert(all[i]);
    }
    sets.push_back(set);
  }
  return sets;
}

// The ids that \a list names with entries of kind \a tag.
std::set<uint32_t> Named(const AccessList& list, uint16_t tag) {
  std::set<uint32_t> ids;
  for (const AccessEntry& e : list) {
    if (e.tag == tag)
      ids.insert(e.id);
  }
  return ids;
}

// A list the kernel takes: each named id once, a mask beside names.
void ExpectValid(const AccessList& list) {
  std::set<std::pair<uint16_t, uint32_t>> seen;
  for (const AccessEntry& e : list)
    EXPECT_TRUE(seen.insert({e.tag, e.id}).second) << Text(list);
  AccessList parsed;
  EXPECT_TRUE(ParseAccessList(FormatAccessList(list), &parsed)) << Text(list);
}

std::string Octal(uint32_t mode) {
  char text[8];
  std::snprintf(text, sizeof text, "%04o", mode);
  return text;
}

// Checks KeptRights for \a old (owner kOwner, group kGroup) in every case
// of what could be kept: nobody but the saver gains a right; where lists
// are kept the old owner and a user in none of the groups or in the old
// group alone keep exactly what they had (unless the old group is named
// twice with rights neither of which holds the other).
void CheckNobodyGains(const AccessList& old_list, bool lists) {
  const FileRights old{kOwner, kGroup, old_list};
  for (const bool owner_kept : {true, false}) {
    for (const bool group_kept : {true, false}) {
      SCOPED_TRACE(std::string(owner_kept ? "owner kept" : "owner lost") +
                   (group_kept ? ", group kept" : ", group lost"));
      const AccessList now = KeptRights(old, {owner_kept, group_kept, lists});
      SCOPED_TRACE(Text(old_list) + " -> " + Text(now));
      ExpectValid(now);
      if (!lists) {
        EXPECT_EQ(3u, now.size());
      }
      const uint32_t new_owner = owner_kept ? kOwner : kSaver;
      const uint32_t new_group = group_kept ? kGroup : kSaverGroup;
      std::set<uint32_t> users = Named(old_list, kUserEntry);
      users.insert(kOwner);
      users.insert(kAnyone);
      users.erase(kSaver);
      std::set<uint32_t> gids = Named(old_list, kNamedGroupEntry);
      gids.insert(kGroup);
      gids.insert(kSaverGroup);
      const bool twice = Named(old_list, kNamedGroupEntry).count(kGroup) != 0;
      for (const uint32_t user : users) {
        for (const std::set<uint32_t>& groups : Subsets(gids)) {
          const bool plain =
              user == kAnyone &&
              (groups.empty() || groups == std::set<uint32_t>{kGroup});
          for (uint16_t request = 1; request <= 7; ++request) {
            const bool before =
                Grants(old_list, kOwner, kGroup, user, groups, request);
            const bool after =
                Grants(now, new_owner, new_group, user, groups, request);
            if (after && !before) {
              ADD_FAILURE()
                  << "user " << user << " in " << groups.size() << " groups ("
                  << (groups.count(kGroup) ? "old " : "")
                  << (groups.count(kSaverGroup) ? "new" : "")
                  << ") gains request " << request;
              return;
            }
            if (lists && (user == kOwner || (plain && !twice))) {
              EXPECT_EQ(before, after)
                  << "user " << user << " request " << request << " groups "
                  << groups.size();
            }
          }
        }
      }
    }
  }
}

TEST(KeptRights, NobodyGainsOnAnyMode) {
  for (uint32_t mode = 0; mode < 512; ++mode) {
    SCOPED_TRACE(Octal(mode));
    CheckNobodyGains(ListOfMode(mode), true);
    CheckNobodyGains(ListOfMode(mode), false);
    if (HasFailure())
      return;
  }
}

TEST(KeptRights, NobodyGainsOnAccessLists) {
  for (const char* text : {
           // Named users, the old owner among them.
           "u::rw-,u:4005:rw-,g::r--,m::rw-,o::---",
           "u::---,u:4001:rwx,g::rwx,m::rwx,o::rwx",
           "u::rw-,u:4002:rw-,u:4005:-w-,g::r--,m::rw-,o::r--",
           // A mask narrower than the entries.
           "u::rw-,u:4005:rwx,g::r-x,g:6000:rw-,m::r--,o::r--",
           "u::rw-,g::rw-,m::r--,o::-w-",
           // The saver's group named.
           "u::rw-,g::---,g:4100:rw-,m::rw-,o::r--",
           "u::rw-,g::---,g:4100:---,m::---,o::rw-",
           "u::rw-,u:4002:rw-,g::r--,g:4100:-w-,g:6000:r--,m::rwx,o::--x",
           // The old group named beside group::.
           "u::rw-,g::r--,g:5001:-w-,m::rw-,o::---",
           "u::rw-,g::rw-,g:5001:r--,m::rw-,o::---",
           "u::r--,g::r--,g:5001:rw-,g:6000:---,m::rw-,o::r--",
           // A mask and no names; no entry for a group at all.
           "u::rw-,g::---,m::---,o::r--",
           "u::rw-,g::---,o::r--",
       }) {
    SCOPED_TRACE(text);
    CheckNobodyGains(List(text), true);
  }
}

// What the constructions give, for the cases a save met.
TEST(KeptRights, Constructions) {
  static const struct {
    const char* old;
    bool owner_kept;
    bool group_kept;
    bool lists;
    const char* want;
  } kCases[] = {
      // The old group keeps its rights through an entry of its own; the new
      // group gets no more than others and the old group had.
      {"u::rw-,g::---,o::rw-", false, false, true,
       "u::rw-,u:4001:rw-,g::---,g:5001:---,m::rw-,o::rw-"},
      // A clear mask would have the kernel pass over the list: the old
      // group's members would fall to others.
      {"u::rw-,g::---,o::rw-", true, false, true,
       "u::rw-,g::---,g:5001:---,m::--x,o::rw-"},
      {"u::rw-,g::rw-,m::r--,o::-w-", false, false, true,
       "u::rw-,u:4001:rw-,g::---,g:5001:r--,m::rw-,o::-w-"},
      // Named twice: the entry whose rights hold the other's stays; of two
      // that do not, one, never both in one.
      {"u::rw-,g::rw-,g:5001:r--,m::rw-,o::r--", true, false, true,
       "u::rw-,g::r--,g:5001:rw-,m::rw-,o::r--"},
      {"u::rw-,g::r--,g:5001:-w-,m::rw-,o::rw-", true, false, true,
       "u::rw-,g::---,g:5001:r--,m::r--,o::rw-"},
      // Without lists: what all the classes a lost user may fall in had.
      {"u::rw-,g::r--,o::-w-", true, false, false, "u::rw-,g::---,o::---"},
      {"u::rw-,g::rw-,o::r--", true, false, false, "u::rw-,g::r--,o::r--"},
      {"u::r--,g::rw-,o::rw-", false, false, false, "u::r--,g::r--,o::r--"},
      {"u::-w-,g::rw-,o::r--", false, true, false, "u::-w-,g::-w-,o::---"},
      // Kept: the list as it was.
      {"u::rw-,u:4005:r--,g::r--,m::r--,o::---", true, true, true,
       "u::rw-,u:4005:r--,g::r--,m::r--,o::---"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.old);
    EXPECT_EQ(c.want, Text(KeptRights({kOwner, kGroup, List(c.old)},
                                      {c.owner_kept, c.group_kept, c.lists})));
  }
}

// Checks NewOutputRights for an input of \a input (owner \a input_owner,
// group kGroup) saved by kSaver into a file of \a fresh and group
// \a output_group: nobody but the saver reads it who could not read the
// input, and the write and execute rights are those of \a fresh.
void CheckNoNewReaders(const AccessList& input, uint32_t input_owner,
                       const AccessList& fresh, uint32_t output_group) {
  const AccessList out = NewOutputRights({input_owner, kGroup, input}, fresh,
                                         kSaver, output_group);
  SCOPED_TRACE(Text(input) + " owner " + std::to_string(input_owner) +
               ", group " + std::to_string(output_group) + ": " + Text(fresh) +
               " -> " + Text(out));
  ASSERT_EQ(fresh.size(), out.size());
  for (size_t i = 0; i < out.size(); ++i)
    EXPECT_EQ(fresh[i].id, out[i].id);
  std::set<uint32_t> users = Named(input, kUserEntry);
  for (uint32_t user : Named(fresh, kUserEntry))
    users.insert(user);
  users.insert(input_owner);
  users.insert(kAnyone);
  users.erase(kSaver);
  std::set<uint32_t> gids = Named(input, kNamedGroupEntry);
  for (uint32_t gid : Named(fresh, kNamedGroupEntry))
    gids.insert(gid);
  gids.insert(kGroup);
  gids.insert(output_group);
  for (const uint32_t user : users) {
    for (const std::set<uint32_t>& groups : Subsets(gids)) {
      if (Grants(out, kSaver, output_group, user, groups, kReadRight) &&
          !Grants(input, input_owner, kGroup, user, groups, kReadRight)) {
        ADD_FAILURE() << "user " << user << " in " << groups.size()
                      << " groups reads the output, not the input";
        return;
      }
      // Writing as any new file there, no more.
      for (const uint16_t request : {kWriteRight, kExecuteRight}) {
        EXPECT_TRUE(!Grants(out, kSaver, output_group, user, groups, request) ||
                    Grants(fresh, kSaver, output_group, user, groups, request));
      }
    }
  }
}

TEST(NewOutputRights, NobodyReadsWhoCouldNotReadTheInput) {
  const std::vector<AccessList> fresh_lists = {
      FreshRights({}, 022), FreshRights({}, 002), FreshRights({}, 0),
      FreshRights({}, 077),
      FreshRights(List("u::rwx,u:4005:rwx,g::r-x,g:6000:rw-,m::rwx,o::r-x"),
                  022),
      FreshRights(List("u::rwx,u:4001:r--,g::---,g:4100:r--,m::rwx,o::---"),
                  022),
      // A mask that lets only reading through: clear once reading goes.
      FreshRights(List("u::rwx,u:4005:rw-,g::rw-,m::r--,o::r--"), 0)};
  for (uint32_t mode = 0; mode < 512; ++mode) {
    for (const AccessList& fresh : fresh_lists) {
      for (const uint32_t owner : {kSaver, kOwner}) {
        for (const uint32_t group : {kGroup, kSaverGroup}) {
          CheckNoNewReaders(ListOfMode(mode), owner, fresh, group);
          if (HasFailure())
            return;
        }
      }
    }
  }
  for (const char* text : {
           "u::rw-,u:4005:---,g::r--,m::r--,o::r--",
           "u::rw-,u:4005:r--,g::---,g:6000:r--,m::r--,o::---",
           "u::rw-,g::r--,g:4100:---,m::r--,o::r--",
           "u::rw-,g::rw-,g:6000:-w-,m::rw-,o::r--",
           "u::rw-,g::r--,m::-w-,o::r--",
       }) {
    for (const AccessList& fresh : fresh_lists) {
      for (const uint32_t owner : {kSaver, kOwner}) {
        for (const uint32_t group : {kGroup, kSaverGroup})
          CheckNoNewReaders(List(text), owner, fresh, group);
      }
    }
  }
}

// An output of the input's group reads as the input's group entry and
// other give it; of another group, group and others read only where other
// and every group entry of the input did.
TEST(NewOutputRights, Modes) {
  static const struct {
    uint32_t input;
    uint32_t owner;
    uint32_t umask;
    bool same_group;
    uint32_t want;
  } kCases[] = {
      {0600, kSaver, 022, true, 0600},
      {0640, kSaver, 022, true, 0640},
      {0604, kSaver, 022, true, 0604},
      {0644, kSaver, 022, true, 0644},
      {0644, kSaver, 002, true, 0664},
      {0644, kSaver, 077, true, 0600},
      {0640, kSaver, 022, false, 0600},
      {0604, kSaver, 022, false, 0600},
      {0644, kSaver, 022, false, 0644},
      {0200, kSaver, 022, true, 0600},
      // Another user's file: that user reads the output only as others do.
      {0600, kOwner, 022, true, 0600},
      {0044, kOwner, 022, true, 0600},
      {0444, kOwner, 022, false, 0644},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(Octal(c.input) + (c.same_group ? " same group" : ""));
    const AccessList out = NewOutputRights(
        {c.owner, kGroup, ListOfMode(c.input)}, FreshRights({}, c.umask),
        kSaver, c.same_group ? kGroup : kSaverGroup);
    EXPECT_EQ(Octal(c.want), Octal(ModeOfList(out)));
  }
}

// Entries from the folder's default ACL lose read as the rest do; the
// kernel's masking of a default ACL by the mode 0666.
TEST(NewOutputRights, FolderDefaults) {
  const AccessList folder =
      List("u::rwx,u:4001:rwx,u:4005:r--,g::r-x,g:6000:rw-,m::rwx,o::r-x");
  EXPECT_EQ("u::rw-,u:4001:rwx,u:4005:r--,g::r-x,g:6000:rw-,m::rw-,o::r--",
            Text(FreshRights(folder, 077)));
  EXPECT_EQ("u::rw-,g::rw-,o::r--",
            Text(FreshRights(List("u::rwx,g::rwx,o::r-x"), 077)));
  // 4001 owns the input and could not read it; a stranger in 6000 could.
  EXPECT_EQ("u::rw-,u:4001:-wx,u:4005:r--,g::r-x,g:6000:rw-,m::rw-,o::r--",
            Text(NewOutputRights({kOwner, kGroup, List("u::-w-,g::r--,o::r--")},
                                 FreshRights(folder, 022), kSaver, kGroup)));
  EXPECT_EQ("u::rw-,u:4001:-wx,u:4005:---,g::--x,g:6000:-w-,m::-w-,o::---",
            Text(NewOutputRights({kSaver, kGroup, ListOfMode(0600)},
                                 FreshRights(folder, 022), kSaver, kGroup)));
}

}  // namespace
}  // namespace files
