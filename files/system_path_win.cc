// files/system_path_win.cc: UTF-8 paths for the wide Windows API.
#include "files/system_path_win.h"

#include <windows.h>

#include <string>

#include "common/utf.h"

namespace files {

const wchar_t* Wide(const std::u16string& text) {
  static_assert(sizeof(wchar_t) == sizeof(char16_t));
  return reinterpret_cast<const wchar_t*>(text.c_str());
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

std::u16string SystemPath(const std::string& path) {
  std::u16string wide = common::Utf8ToUtf16(path);
  if (wide.size() < MAX_PATH - 12 || wide.rfind(u"\\\\?\\", 0) == 0) {
    return wide;
  }
  const std::u16string full = FullPath(wide);
  if (full.empty() || full.rfind(u"\\\\?\\", 0) == 0) {
    return full.empty() ? wide : full;
  }
  if (full.rfind(u"\\\\", 0) == 0) {
    return u"\\\\?\\UNC\\" + full.substr(2);
  }
  return u"\\\\?\\" + full;
}

std::u16string NativePath(const std::string& path) {
  std::u16string full = FullPath(common::Utf8ToUtf16(path));
  if (full.empty()) {
    full = common::Utf8ToUtf16(path);
  }
  if (full.rfind(u"\\\\?\\", 0) == 0) {
    return u"\\??\\" + full.substr(4);
  }
  if (full.rfind(u"\\\\", 0) == 0) {
    return u"\\??\\UNC\\" + full.substr(2);
  }
  return u"\\??\\" + full;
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
