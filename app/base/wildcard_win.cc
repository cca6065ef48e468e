// app/base/wildcard_win.cc: the file names of Windows for the expansion of
// wildcard patterns.
#include <windows.h>
// After windows.h, which it needs.
#include <shlwapi.h>

#include "app/base/wildcard.h"
#include "common/utf.h"
#include "files/system_path_win.h"

namespace app::base {

namespace {

using files::Wide;

class WindowsFileNames : public FileNames {
 public:
  std::vector<std::u16string> Files(const std::string& folder) const override {
    // Every name is listed and matched here: the system's own matching would
    // let a pattern match a name by its 8.3 short form too.
    const std::u16string query = common::Utf8ToUtf16(folder + "*");
    WIN32_FIND_DATAW entry;
    const HANDLE find = FindFirstFileExW(Wide(query), FindExInfoBasic, &entry,
                                         FindExSearchNameMatch, nullptr, 0);
    std::vector<std::u16string> names;
    if (find == INVALID_HANDLE_VALUE) {
      return names;
    }
    // As "dir" and "for" in Command Prompt, hidden and system files are
    // left out.
    const DWORD skipped = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN |
                          FILE_ATTRIBUTE_SYSTEM;
    do {
      if ((entry.dwFileAttributes & skipped) == 0) {
        names.emplace_back(reinterpret_cast<const char16_t*>(entry.cFileName));
      }
    } while (FindNextFileW(find, &entry));
    FindClose(find);
    return names;
  }

  int Compare(std::u16string_view a, std::u16string_view b) const override {
    return CompareStringOrdinal(Wide(a), static_cast<int>(a.size()), Wide(b),
                                static_cast<int>(b.size()), TRUE) -
           CSTR_EQUAL;
  }

  int Order(const std::u16string& a, const std::u16string& b) const override {
    return StrCmpLogicalW(Wide(a), Wide(b));
  }
};

}  // namespace

const FileNames& SystemFileNames() {
  static const WindowsFileNames names;
  return names;
}

}  // namespace app::base
