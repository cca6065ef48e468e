// files/keep/access_list_posix.cc: reading and writing an access list in the
// kernel's form.
#include "files/keep/access_list_posix.h"

#include <sys/xattr.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <string>

namespace files {
namespace {

// A 4-byte version, then 8-byte entries (tag, rights, id), little-endian,
// sorted by tag and then id.
constexpr uint32_t kVersion = 2;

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

size_t Count(const AccessList& list, uint16_t tag) {
  return static_cast<size_t>(
      std::count_if(list.begin(), list.end(),
                    [tag](const AccessEntry& e) { return e.tag == tag; }));
}

}  // namespace

bool ParseAccessList(const std::string& raw, AccessList* list) {
  list->clear();
  if (raw.size() < 4 || (raw.size() - 4) % 8 != 0 || Get(raw, 0, 4) != kVersion)
    return false;
  for (size_t at = 4; at < raw.size(); at += 8) {
    list->push_back({static_cast<uint16_t>(Get(raw, at, 2)),
                     static_cast<uint16_t>(Get(raw, at + 2, 2)),
                     Get(raw, at + 4, 4)});
  }
  return Count(*list, kOwnerEntry) == 1 && Count(*list, kGroupEntry) == 1 &&
         Count(*list, kOtherEntry) == 1 && Count(*list, kMaskEntry) <= 1 &&
         (Count(*list, kMaskEntry) == 1 || !NamesAnyone(*list));
}

std::string FormatAccessList(AccessList list) {
  std::sort(list.begin(), list.end(),
            [](const AccessEntry& a, const AccessEntry& b) {
              return a.tag != b.tag ? a.tag < b.tag : a.id < b.id;
            });
  std::string raw;
  Put(kVersion, 4, &raw);
  for (const AccessEntry& e : list) {
    Put(e.tag, 2, &raw);
    Put(e.rights, 2, &raw);
    Put(e.id, 4, &raw);
  }
  return raw;
}

int ReadAccessList(int fd, const char* key, AccessList* list) {
  const std::string proc = "/proc/self/fd/" + std::to_string(fd);
  bool by_path = false;
  std::string raw;
  for (;;) {
    auto get = [&](char* data, size_t size) {
      return by_path ? getxattr(proc.c_str(), key, data, size)
                     : fgetxattr(fd, key, data, size);
    };
    const ssize_t size = get(nullptr, 0);
    if (size < 0 && errno == EBADF && !by_path) {
      by_path = true;
      continue;
    }
    if (size < 0)
      return errno;
    raw.resize(static_cast<size_t>(size));
    const ssize_t n = get(raw.data(), raw.size());
    if (n >= 0) {
      raw.resize(static_cast<size_t>(n));
      break;
    }
    if (errno != ERANGE)  // ERANGE: it grew in between
      return errno;
  }
  return ParseAccessList(raw, list) ? 0 : EINVAL;
}

}  // namespace files
