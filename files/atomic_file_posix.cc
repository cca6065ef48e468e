// files/atomic_file_posix.cc: the atomic save on POSIX systems.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

#include "common/error.h"
#include "files/atomic_file.h"
#include "files/replace_target.h"

namespace files {
namespace {

std::string SystemText(int error) { return std::strerror(error); }

[[noreturn]] void ThrowCreateError(const std::string& path, int error) {
  throw common::AppError(
      common::kCreateError,
      "Unable to create file \"" + path + "\": " + SystemText(error));
}

[[noreturn]] void ThrowWriteError() {
  throw common::AppError(common::kWriteError, "Stream write error");
}

// The directory part of \a path with its final slash ("" for a bare name),
// so that the temporary file lands on the target's file system.
std::string DirectoryPrefix(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// A live temporary file as RemoveTemporaryFiles sees it. A signal handler
// may read it at any moment: `path` is prepared before the file gets a name
// and keeps its place; `named` says whether a file exists under it.
struct LiveFile {
  const char* path = nullptr;
  std::atomic<bool> named{false};
  std::atomic<bool> abandoned{false};
};

// The registered live files. Nothing is allocated or locked here, so that a
// signal handler may walk them; one at a time is usual, and a file that
// finds no free slot is only left out of the interrupt cleanup.
constexpr int kLiveSlots = 8;
std::atomic<LiveFile*> live_files[kLiveSlots];
static_assert(std::atomic<LiveFile*>::is_always_lock_free);
static_assert(std::atomic<bool>::is_always_lock_free);

// Holds the catchable signals back while a temporary name comes or goes, so
// that a handler sees the file and its `named` mark change together.
class SignalsHeld {
 public:
  SignalsHeld() {
    sigset_t all;
    sigfillset(&all);
    sigprocmask(SIG_BLOCK, &all, &previous_);
  }
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;
  ~SignalsHeld() {
    const int error = errno;
    sigprocmask(SIG_SETMASK, &previous_, nullptr);
    errno = error;
  }

 private:
  sigset_t previous_;
};

// Open refusals that mean the file system has no unnamed files.
bool NoUnnamedFiles(int error) {
  return error == EOPNOTSUPP || error == EISDIR || error == EINVAL;
}

// The temporary file: unnamed where the system offers it, given a short
// name of its own (".mrj" and six letters or digits) in the target's
// directory before the rename. Removed unless the rename made it the target.
class TempFile {
 public:
  TempFile() = default;
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  ~TempFile() {
    if (fd_ >= 0)
      close(fd_);
    {
      SignalsHeld held;
      if (live_.named)
        unlink(name_.c_str());
      live_.named = false;
    }
    if (slot_ >= 0)
      live_files[slot_].store(nullptr);
  }

  // Creates the file in \a directory ("" for the working directory); the
  // mode is that of any newly created file (0666 less the umask). Returns
  // false with errno set when it cannot be created.
  bool Create(const std::string& directory, Temporary temporary) {
    name_ = directory + ".mrj123456";
    live_.path = name_.c_str();
    for (int i = 0; i < kLiveSlots && slot_ < 0; ++i) {
      LiveFile* expected = nullptr;
      if (live_files[i].compare_exchange_strong(expected, &live_))
        slot_ = i;
    }
    // Linking the unnamed file goes through /proc; without it, it could
    // never be named.
    if (temporary == Temporary::kSelfRemoving &&
        access("/proc/self/fd", X_OK) == 0) {
      fd_ = open(directory.empty() ? "." : directory.c_str(),
                 O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
      if (fd_ >= 0) {
        proc_path_ = "/proc/self/fd/" + std::to_string(fd_);
        return true;
      }
      if (!NoUnnamedFiles(errno))
        return false;
    }
    return TakeName([this] {
      fd_ = open(name_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
      return fd_ >= 0;
    });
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

  // Gives an unnamed file its name; it must still be open. Returns false
  // with errno set on failure.
  bool Name() {
    if (proc_path_.empty())
      return true;
    return TakeName([this] {
      return linkat(AT_FDCWD, proc_path_.c_str(), AT_FDCWD, name_.c_str(),
                    AT_SYMLINK_FOLLOW) == 0;
    });
  }

  // Closes the file; a failed close means the data may not have reached it.
  bool Close() {
    int result = close(fd_);
    fd_ = -1;
    return result == 0;
  }

  // Renames the named file over \a target; on success it is no longer ours.
  // Fails with ECANCELED once RemoveTemporaryFiles has removed it.
  bool RenameTo(const std::string& target) {
    SignalsHeld held;
    if (live_.abandoned) {
      errno = ECANCELED;
      return false;
    }
    if (rename(name_.c_str(), target.c_str()) != 0)
      return false;
    live_.named = false;
    return true;
  }

  bool abandoned() const { return live_.abandoned; }

 private:
  // Calls \a make (which creates a file under name_ or fails with errno)
  // with fresh names until one is free. Returns false with errno set.
  template <typename Make>
  bool TakeName(Make make) {
    static uint64_t counter = 0;
    const uint64_t seed =
        static_cast<uint64_t>(getpid()) * 0x9E3779B97F4A7C15u ^
        static_cast<uint64_t>(
            std::chrono::steady_clock::now().time_since_epoch().count());
    const size_t letters = name_.size() - 6;
    for (int attempt = 0; attempt < 100; ++attempt) {
      uint64_t value = seed ^ (++counter * 0xBF58476D1CE4E5B9u);
      for (size_t i = letters; i < name_.size(); ++i) {
        name_[i] = "abcdefghijklmnopqrstuvwxyz0123456789"[value % 36];
        value /= 36;
      }
      SignalsHeld held;
      if (live_.abandoned) {
        errno = ECANCELED;
        return false;
      }
      if (make()) {
        live_.named = true;
        return true;
      }
      if (errno != EEXIST)
        return false;
    }
    errno = EEXIST;
    return false;
  }

  int fd_ = -1;
  std::string name_;       // the short name, its letters filled in on use
  std::string proc_path_;  // of an unnamed file: its descriptor in /proc
  LiveFile live_;
  int slot_ = -1;
};

}  // namespace

struct AtomicFile::Impl {
  std::string target;
  std::string final_target;  // the end of the links at target, if any
  struct stat existing;
  bool replaces = false;  // an existing file takes the owner's settings
  TempFile temp;
  int create_error = 0;  // errno of a failed creation
  bool write_failed = false;
};

AtomicFile::AtomicFile(std::string path, Temporary temporary)
    : impl_(std::make_unique<Impl>()) {
  impl_->target = std::move(path);
  impl_->create_error = ResolveOutputPath(impl_->target, &impl_->final_target);
  if (impl_->create_error == 0) {
    impl_->create_error = CheckReplaceable(impl_->final_target,
                                           &impl_->existing, &impl_->replaces);
  }
  if (impl_->create_error == 0 &&
      !impl_->temp.Create(DirectoryPrefix(impl_->final_target), temporary))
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
  TempFile& temp = impl_->temp;
  if (impl_->replaces) {
    if (int error = PassOnOwnerAndMode(temp.fd(), impl_->existing))
      ThrowCreateError(impl_->target, error);
  }
  if (!temp.Name()) {
    if (temp.abandoned())
      ThrowWriteError();
    ThrowCreateError(impl_->target, errno);
  }
  if (!temp.Close())
    ThrowWriteError();
  if (!temp.RenameTo(impl_->final_target)) {
    if (temp.abandoned())
      ThrowWriteError();
    ThrowCreateError(impl_->target, errno);
  }
}

void RemoveTemporaryFiles() {
  const int error = errno;
  for (std::atomic<LiveFile*>& slot : live_files) {
    LiveFile* file = slot.load();
    if (file == nullptr)
      continue;
    file->abandoned = true;
    if (file->named)
      unlink(file->path);
  }
  errno = error;
}

}  // namespace files
