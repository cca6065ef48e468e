// files/input_file_posix.cc: reading a file in pieces on POSIX systems.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <string>

#include "common/error.h"
#include "files/folder.h"
#include "files/input_file.h"

namespace files {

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
  if (folder.error() != 0)
    common::ThrowOpenError(path, std::strerror(folder.error()));
  impl_->fd = openat(folder.descriptor(), Folder::NameIn(path).c_str(),
                     O_RDONLY | O_CLOEXEC);
  if (impl_->fd < 0) {
    common::ThrowOpenError(path, std::strerror(errno));
  }
}

InputFile::~InputFile() { close(impl_->fd); }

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
