// files/input/input_file_posix.cc: reading a file in pieces on POSIX
// systems.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <string>

#include "common/error.h"
#include "files/descriptor_posix.h"
#include "files/input/folder_posix.h"
#include "files/input/input_file.h"
#include "files/input/link_walk_posix.h"
#include "files/system_error.h"

namespace files {
namespace {

constexpr int kOpenFlags = O_RDONLY | O_NOFOLLOW | O_CLOEXEC;

// Opens \a name in \a folder for reading: at once when it is no link, else
// at the end of its links as FollowName reaches it. Returns the descriptor,
// or -1 with errno set.
int OpenName(int folder, const std::string& name) {
  const int fd = openat(folder, name.c_str(), kOpenFlags);
  if (fd >= 0 || errno != ELOOP)
    return fd;
  Descriptor directory;
  std::string final_name;
  if (const int error = FollowName(folder, name, &directory, &final_name)) {
    errno = error;
    return -1;
  }
  return openat(directory.get(), final_name.c_str(), kOpenFlags);
}

}  // namespace

struct InputFile::Impl {
  int fd = -1;
};

InputFile::InputFile(const Folder& folder, const std::string& path)
    : impl_(std::make_unique<Impl>()) {
  if (folder.impl().error != 0)
    ThrowOpenError(path, folder.impl().error);
  impl_->fd = OpenName(folder.impl().fd.get(), NameInFolder(path));
  if (impl_->fd < 0)
    ThrowOpenError(path, errno);
}

InputFile::~InputFile() {
  if (impl_->fd >= 0)
    close(impl_->fd);
}

size_t InputFile::Read(char* data, size_t size) {
  for (;;) {
    const ssize_t n = read(impl_->fd, data, size);
    if (n >= 0)
      return static_cast<size_t>(n);
    if (errno != EINTR)
      common::ThrowReadError();
  }
}

bool InputFile::Seek(uint64_t offset) {
  return lseek(impl_->fd, static_cast<off_t>(offset), SEEK_SET) >= 0;
}

}  // namespace files
