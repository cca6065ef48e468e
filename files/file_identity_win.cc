// files/file_identity_win.cc: which file a path leads to, on Windows.
#include <windows.h>

#include <optional>
#include <string>

#include "common/error.h"
#include "files/file_identity.h"
#include "files/system_path_win.h"
#include "files/system_win.h"

namespace files {

std::optional<FileIdentity> IdentifyFile(const std::string& path) {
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

void ThrowExistsError(const std::string& path) {
  common::ThrowCreateError(path, SystemText(ERROR_FILE_EXISTS));
}

}  // namespace files
