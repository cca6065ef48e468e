// files/keep/kept_rights.cc: the rights of a replaced output's new file and of
// a new output. The kernel grants a request by the first class a user falls in:
// the owner; a named user; the owning group and the named groups the user is
// in, judged per request (one entry must grant all of it) and under the mask;
// else other.
#include "files/keep/kept_rights.h"

#include <algorithm>
#include <vector>

namespace files {
namespace {

bool InGroupClass(const AccessEntry& e) {
  return e.tag == kUserEntry || e.tag == kGroupEntry ||
         e.tag == kNamedGroupEntry;
}

bool IsGroupEntry(const AccessEntry& e) {
  return e.tag == kGroupEntry || e.tag == kNamedGroupEntry;
}

// The rights of the first entry of kind \a tag; \a missing where none.
uint16_t RightsOf(const AccessList& list, uint16_t tag, uint16_t missing = 0) {
  for (const AccessEntry& e : list) {
    if (e.tag == tag)
      return e.rights;
  }
  return missing;
}

// What the mask lets through: everything where there is none.
uint16_t MaskOf(const AccessList& list) {
  return RightsOf(list, kMaskEntry, kReadRight | kWriteRight | kExecuteRight);
}

bool Reads(uint16_t rights) { return (rights & kReadRight) != 0; }

// The kernel asks a file's access list only where its group bits, the
// mask, are not all clear; under a clear mask named users and groups fall
// to others. A mask that lets nothing through becomes one of execute
// alone, over a group class that has nothing.
void KeepAsked(AccessList* list) {
  for (AccessEntry& mask : *list) {
    if (mask.tag != kMaskEntry || mask.rights != 0)
      continue;
    for (AccessEntry& e : *list) {
      if (InGroupClass(e))
        e.rights = 0;
    }
    mask.rights = kExecuteRight;
  }
}

void Sort(AccessList* list) {
  std::sort(list->begin(), list->end(),
            [](const AccessEntry& a, const AccessEntry& b) {
              return a.tag != b.tag ? a.tag < b.tag : a.id < b.id;
            });
}

}  // namespace

AccessList ListOfMode(uint32_t mode) {
  return {{kOwnerEntry, static_cast<uint16_t>(mode >> 6 & 7), kNoId},
          {kGroupEntry, static_cast<uint16_t>(mode >> 3 & 7), kNoId},
          {kOtherEntry, static_cast<uint16_t>(mode & 7), kNoId}};
}

uint32_t ModeOfList(const AccessList& list) {
  const uint16_t group =
      RightsOf(list, kMaskEntry, RightsOf(list, kGroupEntry));
  return static_cast<uint32_t>(RightsOf(list, kOwnerEntry)) << 6 |
         static_cast<uint32_t>(group) << 3 | RightsOf(list, kOtherEntry);
}

bool NamesAnyone(const AccessList& list) {
  return std::any_of(list.begin(), list.end(), [](const AccessEntry& e) {
    return e.tag == kUserEntry || e.tag == kNamedGroupEntry;
  });
}

AccessList KeptRights(const FileRights& old, Kept kept) {
  if (kept.owner && kept.group)
    return old.list;
  const uint16_t owner = RightsOf(old.list, kOwnerEntry);
  const uint16_t other = RightsOf(old.list, kOtherEntry);
  if (!kept.lists) {
    // Whoever leaves the owner class or the group class falls into the
    // group class or to others, which then give no more than it had.
    uint16_t group = static_cast<uint16_t>(ModeOfList(old.list) >> 3 & 7);
    uint16_t others = other;
    if (!kept.group)
      group = others = group & other;
    if (!kept.owner) {
      group &= owner;
      others &= owner;
    }
    return {{kOwnerEntry, owner, kNoId},
            {kGroupEntry, group, kNoId},
            {kOtherEntry, others, kNoId}};
  }
  // Every entry under the mask is lowered to what the mask let through, so
  // that the mask may widen for the old owner alone.
  const uint16_t mask = MaskOf(old.list);
  AccessList list;
  uint16_t new_group = other;  // a member may have been in any entry
  uint16_t old_group = 0;
  bool old_group_named = false;
  for (AccessEntry e : old.list) {
    if (e.tag == kMaskEntry || (e.tag == kUserEntry && !kept.owner &&
                                e.id == old.owner))  // counted for nobody
      continue;
    if (InGroupClass(e))
      e.rights &= mask;
    if (kept.group || !IsGroupEntry(e)) {
      list.push_back(e);
      continue;
    }
    new_group &= e.rights;
    if (e.tag == kNamedGroupEntry && e.id != old.group) {
      list.push_back(e);
    } else if (!old_group_named || (e.rights & old_group) == old_group) {
      // group:: and group:OLD both match the old group's members: one
      // entry stays, the wider where one holds the other, never a union
      // that would grant at once what they could only ask for in parts.
      old_group = e.rights;
      old_group_named = true;
    }
  }
  if (!kept.group) {
    list.push_back({kNamedGroupEntry, old_group, old.group});
    list.push_back({kGroupEntry, new_group, kNoId});
  }
  if (!kept.owner)
    list.push_back({kUserEntry, owner, old.owner});
  uint16_t limited = 0;
  for (const AccessEntry& e : list) {
    if (InGroupClass(e))
      limited |= e.rights;
  }
  list.push_back({kMaskEntry, limited, kNoId});
  KeepAsked(&list);
  Sort(&list);
  return list;
}

AccessList FreshRights(const AccessList& folder_default, uint32_t umask) {
  if (folder_default.empty())
    return ListOfMode(0666 & ~umask);
  // The kernel's way: the default ACL, its owner, group class and other
  // entries limited by the mode asked for; the umask does not count.
  const bool masked = RightsOf(folder_default, kMaskEntry, 8) != 8;  // 8: none
  AccessList list = folder_default;
  for (AccessEntry& e : list) {
    if (e.tag == kOwnerEntry || e.tag == kOtherEntry ||
        e.tag == (masked ? kMaskEntry : kGroupEntry))
      e.rights &= kReadRight | kWriteRight;
  }
  return list;
}

AccessList NewOutputRights(const FileRights& input, const AccessList& fresh,
                           uint32_t saver, uint32_t output_group) {
  const uint16_t mask = MaskOf(input.list);
  const bool other_reads = Reads(RightsOf(input.list, kOtherEntry));
  auto group_of = [&](const AccessEntry& e) {
    return e.tag == kGroupEntry ? input.group : e.id;
  };
  // Whether every user without an entry of their own in the input who is
  // in group \a group, and perhaps in others, could read it: an entry for
  // the group decides; else they may have fallen to others or into any
  // one entry.
  auto members_read = [&](uint32_t group) {
    bool named = false, read = false, all = other_reads;
    for (const AccessEntry& e : input.list) {
      if (!IsGroupEntry(e))
        continue;
      const bool reads = Reads(e.rights & mask);
      all = all && reads;
      if (group_of(e) == group) {
        named = true;
        read = read || reads;
      }
    }
    return named ? read : all;
  };
  std::vector<uint32_t> output_groups = {output_group};
  std::vector<uint32_t> output_users;
  for (const AccessEntry& e : fresh) {
    if (e.tag == kNamedGroupEntry)
      output_groups.push_back(e.id);
    if (e.tag == kUserEntry)
      output_users.push_back(e.id);
  }
  auto in = [](uint32_t id, const std::vector<uint32_t>& ids) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
  };
  // The same for a user in none of the output's groups.
  bool outsiders_read = other_reads;
  for (const AccessEntry& e : input.list) {
    if (IsGroupEntry(e) && !in(group_of(e), output_groups))
      outsiders_read = outsiders_read && Reads(e.rights & mask);
  }
  // Users with an entry of their own in the input (user:: first) fall into
  // whatever class of the output their groups give them, unless the output
  // names them.
  auto user_of = [&](const AccessEntry& e) {
    return e.tag == kOwnerEntry ? input.owner : e.id;
  };
  auto entry_reads = [&](const AccessEntry& e) {
    return Reads(e.tag == kOwnerEntry ? e.rights : e.rights & mask);
  };
  bool named_read = true;
  for (const AccessEntry& e : input.list) {
    if ((e.tag == kOwnerEntry || e.tag == kUserEntry) && user_of(e) != saver &&
        !in(user_of(e), output_users))
      named_read = named_read && entry_reads(e);
  }
  // What user \a user could read of the input, in whatever groups.
  auto user_reads = [&](uint32_t user) {
    for (const AccessEntry& e : input.list) {
      if ((e.tag == kOwnerEntry || e.tag == kUserEntry) && user_of(e) == user)
        return entry_reads(e);
    }
    return members_read(kNoId);
  };
  AccessList list = fresh;
  bool group_class_reads = false;
  for (AccessEntry& e : list) {
    bool reads = true;
    if (e.tag == kUserEntry)
      reads = e.id == saver || user_reads(e.id);
    else if (IsGroupEntry(e))
      reads = named_read &&
              members_read(e.tag == kGroupEntry ? output_group : e.id);
    else if (e.tag == kOtherEntry)
      reads = named_read && outsiders_read;
    if (!reads)
      e.rights &= static_cast<uint16_t>(~kReadRight);
    if (InGroupClass(e))
      group_class_reads = group_class_reads || Reads(e.rights);
  }
  for (AccessEntry& e : list) {
    if (e.tag == kMaskEntry && !group_class_reads)
      e.rights &= static_cast<uint16_t>(~kReadRight);
  }
  KeepAsked(&list);
  return list;
}

}  // namespace files
