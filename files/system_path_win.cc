// files/system_path_win.cc: UTF-8 paths for the wide Windows API.
#include "files/system_path_win.h"

#include <windows.h>

#include <string>

#include "common/utf.h"

namespace files {

const wchar_t* Wide(std::u16string_view text) {
  static_assert(sizeof(wchar_t) == sizeof(char16_t));
  return reinterpret_cast<const wchar_t*>(text.data());
}

namespace {

// The full path of \a wide; empty when the system cannot tell.
std::u16string FullPath(const std::u16string& wide) {
  const DWORD needed = GetFullPathNameW(Wide(wide), 0, nullptr, nullptr);
  if (needed == 0) {
    return std::u16string();
  }
  std::u16string full(needed, u'\0');
  const DWORD length = GetFullPathNameW(
      Wide(wide), needed, reinterpret_cast<wchar_t*>(full.data()), nullptr);
  full.resize(length == 0 || length >= needed ? 0 : length);
  return full;
}

}  // namespace

std::u16string LongPathForm(const std::u16string& path,
                            const std::u16string& full) {
  // Folders are held to 12 characters less, room for a name of 8.3.
  constexpr size_t kLimit = MAX_PATH - 12;
  if (path.rfind(u"\\\\?\\", 0) == 0 || full.empty() ||
      (full.size() < kLimit && path.size() < kLimit)) {
    return path;
  }
  if (full.rfind(u"\\\\?\\", 0) == 0) {
    return full;
  }
  if (full.rfind(u"\\\\.\\", 0) == 0) {
    return u"\\\\?\\" + full.substr(4);
  }
  if (full.rfind(u"\\\\", 0) == 0) {
    return u"\\\\?\\UNC\\" + full.substr(2);
  }
  return u"\\\\?\\" + full;
}

std::u16string SystemPath(const std::string& path) {
  const std::u16string wide = common::Utf8ToUtf16(path);
  if (wide.rfind(u"\\\\?\\", 0) == 0) {
    return wide;
  }
  return LongPathForm(wide, FullPath(wide));
}

std::u16string NativeForm(const std::u16string& full) {
  // "\\?\" and "\\.\" both name the system's own namespace, which the
  // native form spells "\??\".
  if (full.rfind(u"\\\\?\\", 0) == 0 || full.rfind(u"\\\\.\\", 0) == 0) {
    return u"\\??\\" + full.substr(4);
  }
  if (full.rfind(u"\\\\", 0) == 0) {
    return u"\\??\\UNC\\" + full.substr(2);
  }
  return u"\\??\\" + full;
}

std::u16string NativePath(const std::string& path) {
  std::u16string full = FullPath(common::Utf8ToUtf16(path));
  if (full.empty()) {
    full = common::Utf8ToUtf16(path);
  }
  return NativeForm(full);
}

std::string DirectoryOf(const std::string& path) {
  const size_t slash = path.find_last_of("\\/");
  if (slash != std::string::npos) {
    return path.substr(0, slash + 1);
  }
  if (path.size() >= 2 && path[1] == ':') {
    return path.substr(0, 2);
  }
  return std::string();
}

}  // namespace files
