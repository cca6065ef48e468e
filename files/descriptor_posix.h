// files/descriptor_posix.h: a file descriptor that closes itself.
#ifndef FILES_DESCRIPTOR_POSIX_H_
#define FILES_DESCRIPTOR_POSIX_H_

#include <unistd.h>

#include <utility>

namespace files {

/// Owns a descriptor (or -1) and closes it when it goes.
class Descriptor {
 public:
  Descriptor() = default;
  explicit Descriptor(int fd) : fd_(fd) {}
  Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Descriptor& operator=(Descriptor&& other) noexcept {
    Reset(std::exchange(other.fd_, -1));
    return *this;
  }
  ~Descriptor() { Reset(-1); }

  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }

  /// Closes the descriptor held, if any, and holds \a fd instead.
  void Reset(int fd) {
    if (fd_ >= 0)
      close(fd_);
    fd_ = fd;
  }

 private:
  int fd_ = -1;
};

}  // namespace files

#endif  // FILES_DESCRIPTOR_POSIX_H_
