// files/keep/access_list_posix.cc: narrowing the permissions and the access ACL
// of a replaced file for a new owner or group.
#include "files/keep/access_list_posix.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace files {
namespace {

// The kernel's form of an access ACL: a 4-byte version, then 8-byte
// entries (tag, rights, id), little-endian, sorted by tag and then id.
constexpr uint32_t kVersion = 2;
constexpr uint16_t kUserObj = 0x01;
constexpr uint16_t kUser = 0x02;
constexpr uint16_t kGroupObj = 0x04;
constexpr uint16_t kGroup = 0x08;
constexpr uint16_t kMask = 0x10;
constexpr uint16_t kOther = 0x20;
constexpr uint32_t kNoId = 0xffffffff;

struct Entry {
  uint16_t tag;
  uint16_t rights;
  uint32_t id;
};

uint32_t Get(const std::string& raw, size_t at, size_t bytes) {
  uint32_t value = 0;
  for (size_t i = bytes; i > 0; --i)
    value = value << 8 | static_cast<unsigned char>(raw[at + i - 1]);
  return value;
}

void Put(uint32_t value, int bytes, std::string* raw) {
  for (int i = 0; i < bytes; ++i)
    raw->push_back(static_cast<char>(value >> (8 * i) & 0xff));
}

bool Parse(const std::string& raw, std::vector<Entry>* entries) {
  if (raw.size() < 4 || (raw.size() - 4) % 8 != 0 || Get(raw, 0, 4) != kVersion)
    return false;
  for (size_t at = 4; at < raw.size(); at += 8) {
    entries->push_back({static_cast<uint16_t>(Get(raw, at, 2)),
                        static_cast<uint16_t>(Get(raw, at + 2, 2)),
                        Get(raw, at + 4, 4)});
  }
  return true;
}

std::string Format(std::vector<Entry> entries) {
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    return a.tag != b.tag ? a.tag < b.tag : a.id < b.id;
  });
  std::string raw;
  Put(kVersion, 4, &raw);
  for (const Entry& e : entries) {
    Put(e.tag, 2, &raw);
    Put(e.rights, 2, &raw);
    Put(e.id, 4, &raw);
  }
  return raw;
}

uint16_t Rights(mode_t mode, int shift) {
  return static_cast<uint16_t>(mode >> shift & 7);
}

constexpr size_t kMissing = static_cast<size_t>(-1);

// The index of the one entry with \a tag, or kMissing.
size_t Find(const std::vector<Entry>& entries, uint16_t tag) {
  for (size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].tag == tag)
      return i;
  }
  return kMissing;
}

}  // namespace

mode_t NarrowMode(const struct stat& old, bool owner_kept, bool group_kept) {
  mode_t mode = old.st_mode & 07777;
  if (!owner_kept)
    mode &= ~static_cast<mode_t>(S_ISUID);
  if (!group_kept)
    mode = (mode & ~static_cast<mode_t>(S_ISGID | 070)) | (mode & 07) << 3;
  return mode;
}

bool NarrowAccessList(const std::string& old_raw, const struct stat& old,
                      bool owner_kept, bool group_kept, std::string* narrowed) {
  std::vector<Entry> entries;
  if (old_raw.empty()) {
    entries = {{kUserObj, Rights(old.st_mode, 6), kNoId},
               {kGroupObj, Rights(old.st_mode, 3), kNoId},
               {kOther, Rights(old.st_mode, 0), kNoId}};
  } else if (!Parse(old_raw, &entries)) {
    return false;
  }
  const size_t owner = Find(entries, kUserObj);
  const size_t group = Find(entries, kGroupObj);
  const size_t other = Find(entries, kOther);
  size_t mask = Find(entries, kMask);
  if (owner == kMissing || group == kMissing || other == kMissing)
    return false;
  // Without a mask there are no named entries and group:: is not limited.
  const uint16_t old_mask = mask != kMissing ? entries[mask].rights : 7;
  if (!group_kept)
    entries[group].rights = entries[other].rights;
  if (!owner_kept) {
    uint16_t limited = 0;  // the rights of the entries the mask limits
    bool listed = false;
    for (Entry& e : entries) {
      if (e.tag == kUser || e.tag == kGroup ||
          (e.tag == kGroupObj && group_kept))
        e.rights &= old_mask;
      // A named entry for the owner counted for nobody: the old owner's
      // rights take its place.
      if (e.tag == kUser && e.id == old.st_uid) {
        e.rights = entries[owner].rights;
        listed = true;
      }
      if (e.tag == kUser || e.tag == kGroup || e.tag == kGroupObj)
        limited |= e.rights;
    }
    if (!listed) {
      entries.push_back({kUser, entries[owner].rights, old.st_uid});
      limited |= entries[owner].rights;
    }
    if (mask == kMissing) {
      mask = entries.size();
      entries.push_back({kMask, 0, kNoId});
    }
    entries[mask].rights = limited;
  }
  *narrowed = Format(std::move(entries));
  return true;
}

}  // namespace files
