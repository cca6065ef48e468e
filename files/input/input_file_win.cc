// files/input/input_file_win.cc: reading a file in pieces on Windows,
// through the wide API.
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "common/error.h"
#include "files/input/input_file.h"
#include "files/system_path_win.h"
#include "files/system_win.h"

namespace files {

struct InputFile::Impl {
  HANDLE file = INVALID_HANDLE_VALUE;
};

// The folder is the path itself on Windows.
InputFile::InputFile(const Folder& /*folder*/, const std::string& path)
    : impl_(std::make_unique<Impl>()) {
  impl_->file = CreateFileW(Wide(SystemPath(path)), GENERIC_READ,
                            FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (impl_->file == INVALID_HANDLE_VALUE) {
    common::ThrowOpenError(path, SystemText(GetLastError()));
  }
}

InputFile::~InputFile() { CloseHandle(impl_->file); }

size_t InputFile::Read(char* data, size_t size) {
  const DWORD part = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
  DWORD got = 0;
  if (!ReadFile(impl_->file, data, part, &got, nullptr)) {
    // A pipe whose writer has closed it has ended; any other failure is
    // one.
    const DWORD error = GetLastError();
    if (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF) {
      return 0;
    }
    common::ThrowReadError();
  }
  return got;
}

bool InputFile::Seek(uint64_t offset) {
  if (GetFileType(impl_->file) != FILE_TYPE_DISK) {
    return false;
  }
  LARGE_INTEGER to;
  to.QuadPart = static_cast<LONGLONG>(offset);
  return SetFilePointerEx(impl_->file, to, nullptr, FILE_BEGIN) != 0;
}

}  // namespace files
