// files/input/folder_posix.cc: the folder of an input on POSIX systems,
// reached one part at a time.
#include "files/input/folder_posix.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <string>

#include "files/input/folder.h"
#include "files/input/link_walk_posix.h"

namespace files {
namespace {

// The status of \a path in \a folder, links followed; 0 or the errno.
int Look(const Folder::Impl& folder, const std::string& path, struct stat* st) {
  if (folder.error != 0)
    return folder.error;
  if (fstatat(folder.fd.get(), NameInFolder(path).c_str(), st, 0) != 0)
    return errno;
  return 0;
}

}  // namespace

Folder::Folder(const std::string& path) : impl_(std::make_unique<Impl>()) {
  const size_t slash = path.rfind('/');
  impl_->error = ReachFolder(
      slash == std::string::npos ? std::string() : path.substr(0, slash + 1),
      &impl_->fd);
}

Folder::~Folder() = default;

std::string NameInFolder(const std::string& path) {
  const std::string name = path.substr(path.rfind('/') + 1);
  // An empty path names nothing (ENOENT, as the system says); "dir/" names
  // the folder itself.
  return name.empty() && !path.empty() ? "." : name;
}

bool Folder::HasFile(const std::string& path, FileError* why) const {
  struct stat st;
  int error = Look(*impl_, path, &st);
  if (error == 0 && S_ISDIR(st.st_mode))
    error = EISDIR;
  if (error != 0 && why != nullptr)
    *why = {error, std::strerror(error)};
  return error == 0;
}

std::optional<FileIdentity> Folder::Identify(const std::string& path) const {
  struct stat st;
  if (Look(*impl_, path, &st) != 0)
    return std::nullopt;
  return FileIdentity{static_cast<uint64_t>(st.st_dev),
                      static_cast<uint64_t>(st.st_ino)};
}

}  // namespace files
