// tests/temp_directory_win.h: a name for a test's own directory in the
// system's temporary folder, on Windows.
#ifndef TESTS_TEMP_DIRECTORY_WIN_H_
#define TESTS_TEMP_DIRECTORY_WIN_H_
#ifdef _WIN32

#include <windows.h>

#include <string>
#include <string_view>

#include "common/utf.h"

namespace tests {

/// The temporary folder, \a prefix, the process number and the time in
/// milliseconds; empty when the system names no temporary folder.
inline std::string NewTempDirectoryName(const std::string& prefix) {
  wchar_t temp[MAX_PATH + 1];
  const DWORD length = GetTempPathW(MAX_PATH + 1, temp);
  if (length == 0) {
    return std::string();
  }
  return common::Utf16ToUtf8(std::u16string_view(
             reinterpret_cast<const char16_t*>(temp), length)) +
         prefix + std::to_string(GetCurrentProcessId()) + "_" +
         std::to_string(GetTickCount64());
}

}  // namespace tests

#endif  // _WIN32
#endif  // TESTS_TEMP_DIRECTORY_WIN_H_
