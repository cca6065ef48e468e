// files/system_win.cc: the system's texts on Windows.
#include "files/system_win.h"

#include <windows.h>

#include <string>
#include <string_view>

#include "common/utf.h"

namespace files {

// Turns Windows error codes into reportable text, with the number as fallback; FailureCode reads
// the thread's last error, so it must run before another API call replaces it.
std::string SystemText(DWORD code) {
  wchar_t* buffer = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
          FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::string text;
  if (length != 0 && buffer != nullptr) {
    text = common::Utf16ToUtf8(
        std::u16string_view(reinterpret_cast<const char16_t*>(buffer), length));
  }
  // FORMAT_MESSAGE_ALLOCATE_BUFFER makes the system allocate the text, which LocalFree must
  // release.
  if (buffer != nullptr) {
    LocalFree(buffer);
  }
  // "Access is denied.\r\n" loses "\n", "\r" and "." in turn.
  while (!text.empty() && (text.back() == '\r' || text.back() == '\n' ||
                           text.back() == ' ' || text.back() == '.')) {
    text.pop_back();
  }
  if (text.empty()) {
    text = "System error " + std::to_string(code);
  }
  return text;
}

DWORD FailureCode() {
  const DWORD code = GetLastError();
  return code != ERROR_SUCCESS ? code : ERROR_FILE_NOT_FOUND;
}

}  // namespace files
