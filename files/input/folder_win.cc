// files/input/folder_win.cc: the folder of an input on Windows: the path
// itself, looked up anew at every step.
#include <windows.h>

#include <memory>
#include <optional>
#include <string>

#include "files/input/folder.h"
#include "files/system_path_win.h"
#include "files/system_win.h"

namespace files {
namespace {

// ERROR_SUCCESS when \a path names an existing entry that is no directory,
// else the reason it does not: the error of the failed call, or
// ERROR_ACCESS_DENIED, which opening a directory as a file gives.
DWORD ExistenceError(const std::string& path) {
  const std::u16string wide = SystemPath(path);
  DWORD attributes = GetFileAttributesW(Wide(wide));
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    return FailureCode();
  }
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    // A link: open it, which follows it, and look at what it leads to.
    Handle file(CreateFileW(
        Wide(wide), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    BY_HANDLE_FILE_INFORMATION info;
    if (!file.valid() || !GetFileInformationByHandle(file.get(), &info)) {
      return FailureCode();
    }
    attributes = info.dwFileAttributes;
  }
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 ? ERROR_SUCCESS
                                                      : ERROR_ACCESS_DENIED;
}

}  // namespace

struct Folder::Impl {};

Folder::Folder(const std::string& /*path*/) : impl_(std::make_unique<Impl>()) {}

Folder::~Folder() = default;

bool Folder::HasFile(const std::string& path, FileError* why) const {
  const DWORD error = ExistenceError(path);
  if (error != ERROR_SUCCESS && why != nullptr) {
    *why = {error, SystemText(error)};
  }
  return error == ERROR_SUCCESS;
}

std::optional<FileIdentity> Folder::Identify(const std::string& path) const {
  // Opened for no access at all, which a file held open by another program
  // allows; the open follows links, and backup semantics lets it open
  // whatever a path may name.
  Handle file(
      CreateFileW(Wide(SystemPath(path)), 0,
                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  BY_HANDLE_FILE_INFORMATION info;
  if (!file.valid() || !GetFileInformationByHandle(file.get(), &info)) {
    return std::nullopt;
  }
  return FileIdentity{
      info.dwVolumeSerialNumber,
      uint64_t{info.nFileIndexHigh} << 32 | uint64_t{info.nFileIndexLow}};
}

}  // namespace files
