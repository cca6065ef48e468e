// files/system_error_win.cc: the system's error codes on Windows and their
// texts.
#include <windows.h>

#include <string>

#include "common/error.h"
#include "files/system_error.h"
#include "files/system_win.h"

namespace files {

// SystemError holds a GetLastError code here, which becomes text through SystemText before an
// error is thrown.
const SystemError kNotSupported = ERROR_NOT_SUPPORTED;
const SystemError kCanceled = ERROR_CANCELLED;
// ERROR_ALREADY_EXISTS is a different code and doesn't compare equal, so RenameTo maps it to this
// one.
const SystemError kFileExists = ERROR_FILE_EXISTS;

std::string SystemErrorText(SystemError error) {
  return SystemText(static_cast<DWORD>(error));
}

void ThrowOpenError(const std::string& path, SystemError error) {
  common::ThrowOpenError(path, SystemErrorText(error));
}

void ThrowCreateError(const std::string& path, SystemError error) {
  common::ThrowCreateError(path, SystemErrorText(error));
}

}  // namespace files
