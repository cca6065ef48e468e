// tests/acl_text.h: a file's access ACL in a short text, read from the raw
// attribute, and the raw attribute made from such a text.
#ifndef TESTS_ACL_TEXT_H_
#define TESTS_ACL_TEXT_H_

#include <sys/xattr.h>

#include <cstdint>
#include <sstream>
#include <string>

namespace tests {

/// The raw access ACL \a raw as "u::rw-,u:4001:r--,g::---,m::r--,o::---"
/// (the kernel's order), or "none" when it is empty.
inline std::string AclText(const std::string& raw) {
  if (raw.empty())
    return "none";
  auto get = [&](size_t at, int bytes) {
    uint32_t value = 0;
    for (int i = bytes - 1; i >= 0; --i)
      value = value << 8 |
              static_cast<unsigned char>(raw[at + static_cast<size_t>(i)]);
    return value;
  };
  std::string text;
  for (size_t at = 4; at + 8 <= raw.size(); at += 8) {
    const uint32_t tag = get(at, 2);
    const uint32_t rights = get(at + 2, 2);
    const char* kind = tag == 0x01 || tag == 0x02   ? "u"
                       : tag == 0x04 || tag == 0x08 ? "g"
                       : tag == 0x10                ? "m"
                                                    : "o";
    text += text.empty() ? "" : ",";
    text += std::string(kind) + ":" +
            (tag == 0x02 || tag == 0x08 ? std::to_string(get(at + 4, 4)) : "") +
            ":" + (rights & 4 ? "r" : "-") + (rights & 2 ? "w" : "-") +
            (rights & 1 ? "x" : "-");
  }
  return text;
}

/// The access ACL of \a path (links not followed) as AclText shows it.
inline std::string AclOf(const std::string& path) {
  char raw[1024];
  const ssize_t n =
      lgetxattr(path.c_str(), "system.posix_acl_access", raw, sizeof raw);
  return AclText(std::string(raw, n < 0 ? 0 : static_cast<size_t>(n)));
}

/// The raw access ACL that AclText shows as \a text.
inline std::string AclRaw(const std::string& text) {
  std::string raw;
  auto put = [&](uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
      raw += static_cast<char>(value >> (8 * i) & 0xff);
  };
  put(2, 4);
  std::istringstream entries(text);
  std::string entry;
  while (std::getline(entries, entry, ',')) {
    const size_t first = entry.find(':');
    const size_t second = entry.find(':', first + 1);
    const std::string id = entry.substr(first + 1, second - first - 1);
    const std::string rights = entry.substr(second + 1);
    const char kind = entry[0];
    put(kind == 'u'   ? (id.empty() ? 0x01 : 0x02)
        : kind == 'g' ? (id.empty() ? 0x04 : 0x08)
        : kind == 'm' ? 0x10
                      : 0x20,
        2);
    put((rights[0] == 'r' ? 4 : 0) | (rights[1] == 'w' ? 2 : 0) |
            (rights[2] == 'x' ? 1 : 0),
        2);
    put(id.empty() ? 0xffffffff : static_cast<uint32_t>(std::stoul(id)), 4);
  }
  return raw;
}

}  // namespace tests

#endif  // TESTS_ACL_TEXT_H_
