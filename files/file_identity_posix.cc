// files/file_identity_posix.cc: which file a path leads to, on POSIX
// systems.
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <string>

#include "common/error.h"
#include "files/file_identity.h"

namespace files {

std::optional<FileIdentity> IdentifyFile(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) {
    return std::nullopt;
  }
  return FileIdentity{static_cast<uint64_t>(st.st_dev),
                      static_cast<uint64_t>(st.st_ino)};
}

void ThrowExistsError(const std::string& path) {
  common::ThrowCreateError(path, std::strerror(EEXIST));
}

}  // namespace files
