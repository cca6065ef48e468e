// files/input_file_posix.cc: reading a file in pieces on POSIX systems.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <string>

#include "common/error.h"
#include "files/access_list_posix.h"
#include "files/folder.h"
#include "files/input_file.h"

namespace files {

// Holds the one descriptor that reading, seeking and the rights all go through, so they concern
// the same open file even if its path is renamed or replaced meanwhile. Read and Seek share its
// file offset.
struct InputFile::Impl {
  int fd = -1;
};

InputFile::InputFile(const std::string& path)
    : impl_(std::make_unique<Impl>()) {
  impl_->fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (impl_->fd < 0) {
    common::ThrowOpenError(path, std::strerror(errno));
  }
}

InputFile::InputFile(const Folder& folder, const std::string& path)
    : impl_(std::make_unique<Impl>()) {
  // Checked before the descriptor is used; the error kept from reaching the folder is reported
  // under the file's full path.
  if (folder.error() != 0)
    common::ThrowOpenError(path, std::strerror(folder.error()));
  impl_->fd = openat(folder.descriptor(), Folder::NameIn(path).c_str(),
                     O_RDONLY | O_CLOEXEC);
  if (impl_->fd < 0) {
    common::ThrowOpenError(path, std::strerror(errno));
  }
}

// A constructor that throws never gets here, so fd is an opened one.
InputFile::~InputFile() { close(impl_->fd); }

size_t InputFile::Read(char* data, size_t size) {
  for (;;) {
    const ssize_t n = read(impl_->fd, data, size);
    // May be fewer bytes than asked for; 0 is the end of the file.
    if (n >= 0)
      return static_cast<size_t>(n);
    // A signal that came before any data was read only repeats the call.
    if (errno != EINTR)
      common::ThrowReadError();
  }
}

std::optional<FileRights> InputFile::Rights() const {
  struct stat st;
  if (fstat(impl_->fd, &st) != 0)
    return FileRights{kNoId, kNoId, ListOfMode(0)};
  FileRights rights{st.st_uid, st.st_gid, ListOfMode(st.st_mode)};
  const int error =
      ReadAccessList(impl_->fd, "system.posix_acl_access", &rights.list);
  // Here the mode bits are the whole list. After another error the group bits may be an ACL's
  // mask, so only the owner's count: 0640 gives 0600.
  if (error == ENODATA || error == ENOTSUP)
    rights.list = ListOfMode(st.st_mode);
  else if (error != 0)  // not known: its owner alone reads it
    rights.list = ListOfMode(st.st_mode & 0700);
  return rights;
}

bool InputFile::Seek(uint64_t offset) {
  // False for input that cannot seek, such as a pipe.
  return lseek(impl_->fd, static_cast<off_t>(offset), SEEK_SET) >= 0;
}

}  // namespace files
