// common/file_system.cc: the file operations on POSIX systems.
#ifndef _WIN32

#include "common/file_system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

#include "common/error.h"
#include "common/replace_target.h"

namespace common {
namespace {

std::string SystemText(int error) { return std::strerror(error); }

[[noreturn]] void ThrowCreateError(const std::string& path, int error) {
  throw AppError(kCreateError, "Unable to create file \"" + path +
                                   "\": " + SystemText(error));
}

[[noreturn]] void ThrowWriteError() {
  throw AppError(kWriteError, "Stream write error");
}

// The directory part of \a path with its final slash ("" for a bare name),
// so that the temporary file lands on the target's file system.
std::string DirectoryPrefix(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Removes the temporary file unless the rename made it the target.
class TempFile {
 public:
  TempFile() = default;
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  ~TempFile() {
    if (fd_ >= 0)
      close(fd_);
    if (!path_.empty())
      unlink(path_.c_str());
  }

  // Creates a new file with a short name of its own in \a directory; the
  // mode is that of any newly created file (0666 less the umask). Returns
  // false with errno set when no name could be taken.
  bool Create(const std::string& directory) {
    static uint64_t counter = 0;
    const uint64_t seed =
        static_cast<uint64_t>(getpid()) * 0x9E3779B97F4A7C15u ^
        static_cast<uint64_t>(
            std::chrono::steady_clock::now().time_since_epoch().count());
    for (int attempt = 0; attempt < 100; ++attempt) {
      uint64_t value = seed ^ (++counter * 0xBF58476D1CE4E5B9u);
      std::string name = directory + ".mrj";
      for (int i = 0; i < 6; ++i) {
        name.push_back("abcdefghijklmnopqrstuvwxyz0123456789"[value % 36]);
        value /= 36;
      }
      fd_ = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
      if (fd_ >= 0) {
        path_ = std::move(name);
        return true;
      }
      if (errno != EEXIST)
        return false;
    }
    return false;
  }

  // Writes all of \a data; false on a short or failed write.
  bool Write(std::string_view data) {
    while (!data.empty()) {
      ssize_t n = write(fd_, data.data(), data.size());
      if (n < 0 && errno == EINTR)
        continue;
      if (n <= 0)
        return false;
      data.remove_prefix(static_cast<size_t>(n));
    }
    return true;
  }

  int fd() const { return fd_; }

  // Closes the file; a failed close means the data may not have reached it.
  bool Close() {
    int result = close(fd_);
    fd_ = -1;
    return result == 0;
  }

  // Renames the file over \a target; on success it is no longer ours.
  bool RenameTo(const std::string& target) {
    if (rename(path_.c_str(), target.c_str()) != 0)
      return false;
    path_.clear();
    return true;
  }

 private:
  int fd_ = -1;
  std::string path_;
};

}  // namespace

bool FileExists(const std::string& path) { return FileExists(path, nullptr); }

bool FileExists(const std::string& path, FileError* why) {
  struct stat st;
  int error = 0;
  if (stat(path.c_str(), &st) != 0)
    error = errno;
  else if (S_ISDIR(st.st_mode))
    error = EISDIR;
  if (error != 0 && why != nullptr)
    *why = {error, SystemText(error)};
  return error == 0;
}

struct AtomicFile::Impl {
  std::string target;
  std::string final_target;  // the end of the links at target, if any
  struct stat existing;
  bool replaces = false;  // an existing file takes the owner's settings
  TempFile temp;
  int create_error = 0;  // errno of a failed creation
  bool write_failed = false;
};

AtomicFile::AtomicFile(std::string path) : impl_(std::make_unique<Impl>()) {
  impl_->target = std::move(path);
  impl_->create_error = ResolveOutputPath(impl_->target, &impl_->final_target);
  if (impl_->create_error == 0) {
    impl_->create_error = CheckReplaceable(impl_->final_target,
                                           &impl_->existing, &impl_->replaces);
  }
  if (impl_->create_error == 0 &&
      !impl_->temp.Create(DirectoryPrefix(impl_->final_target)))
    impl_->create_error = errno != 0 ? errno : EEXIST;
}

AtomicFile::~AtomicFile() = default;

void AtomicFile::Write(std::string_view data) {
  if (impl_->create_error != 0 || impl_->write_failed)
    return;
  if (!impl_->temp.Write(data))
    impl_->write_failed = true;
}

void AtomicFile::Commit() {
  if (impl_->create_error != 0)
    ThrowCreateError(impl_->target, impl_->create_error);
  if (impl_->write_failed)
    ThrowWriteError();
  if (impl_->replaces) {
    if (int error = PassOnOwnerAndMode(impl_->temp.fd(), impl_->existing))
      ThrowCreateError(impl_->target, error);
  }
  if (!impl_->temp.Close())
    ThrowWriteError();
  if (!impl_->temp.RenameTo(impl_->final_target))
    ThrowCreateError(impl_->target, errno);
}

}  // namespace common

#endif  // _WIN32
