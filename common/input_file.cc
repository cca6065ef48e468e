// common/input_file.cc: reading a file in pieces on POSIX systems, and
// bytes in memory.
#include "common/input_file.h"

#include <cstring>

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "common/error.h"
#endif

namespace common {

size_t MemorySource::Read(char* data, size_t size) {
  size_t n = bytes_.size() - position_;
  n = n < size ? n : size;
  n = n < piece_size_ ? n : piece_size_;
  std::memcpy(data, bytes_.data() + position_, n);
  position_ += n;
  return n;
}

bool MemorySource::Seek(uint64_t offset) {
  position_ =
      offset < bytes_.size() ? static_cast<size_t>(offset) : bytes_.size();
  return true;
}

#ifndef _WIN32

struct InputFile::Impl {
  int fd = -1;
};

InputFile::InputFile(const std::string& path)
    : impl_(std::make_unique<Impl>()) {
  impl_->fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (impl_->fd < 0) {
    ThrowOpenError(path, std::strerror(errno));
  }
}

InputFile::~InputFile() { close(impl_->fd); }

size_t InputFile::Read(char* data, size_t size) {
  for (;;) {
    const ssize_t n = read(impl_->fd, data, size);
    if (n < 0 && errno == EINTR)
      continue;
    // A read error ends the file as its end would.
    return n > 0 ? static_cast<size_t>(n) : 0;
  }
}

bool InputFile::Seek(uint64_t offset) {
  return lseek(impl_->fd, static_cast<off_t>(offset), SEEK_SET) >= 0;
}

#endif  // _WIN32

}  // namespace common
