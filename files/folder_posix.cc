// files/folder_posix.cc: the folder of an input on POSIX systems, reached
// one part at a time.
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "files/folder.h"
#include "files/output_place_posix.h"

namespace files {

Folder::Folder(const std::string& path) {
  const size_t slash = path.rfind('/');
  error_ = ReachFolder(
      slash == std::string::npos ? std::string() : path.substr(0, slash + 1),
      &fd_);
}

Folder::~Folder() = default;

std::string Folder::NameIn(const std::string& path) {
  const std::string name = path.substr(path.rfind('/') + 1);
  // An empty path names nothing (ENOENT, as the system says); "dir/" names
  // the folder itself.
  return name.empty() && !path.empty() ? "." : name;
}

bool Folder::HasFile(const std::string& path, FileError* why) const {
  struct stat st;
  int error = error_;
  if (error == 0 && fstatat(fd_.get(), NameIn(path).c_str(), &st, 0) != 0)
    error = errno;
  else if (error == 0 && S_ISDIR(st.st_mode))
    error = EISDIR;
  if (error != 0 && why != nullptr)
    *why = {error, std::strerror(error)};
  return error == 0;
}

std::optional<FileIdentity> Folder::Identify(const std::string& path) const {
  struct stat st;
  if (error_ != 0 || fstatat(fd_.get(), NameIn(path).c_str(), &st, 0) != 0)
    return std::nullopt;
  return FileIdentity{static_cast<uint64_t>(st.st_dev),
                      static_cast<uint64_t>(st.st_ino)};
}

}  // namespace files
