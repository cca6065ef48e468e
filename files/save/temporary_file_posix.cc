// files/save/temporary_file_posix.cc: the temporary file of a save on
// POSIX, and its removal by an interrupt.
#include "files/save/temporary_file_posix.h"

#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "files/save/atomic_file.h"

namespace files {
namespace {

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

// How often the kernel is asked to start writing the file back, so that the
// flush at the end finds little left to do.
constexpr off_t kWriteBackStep = 2 << 20;

// Calls \a make (which creates a file under \a name or fails with errno)
// with fresh names ".mrj" and six letters or digits, until one is free.
// \a live, when given, is marked named on success, with signals held, and
// stops the attempts once RemoveTemporaryFiles has run. Returns false with
// errno set.
template <typename Make>
bool TakeName(std::string* name, LiveFile* live, Make make) {
  static uint64_t counter = 0;
  const uint64_t seed =
      static_cast<uint64_t>(getpid()) * 0x9E3779B97F4A7C15u ^
      static_cast<uint64_t>(
          std::chrono::steady_clock::now().time_since_epoch().count());
  *name = ".mrj123456";
  for (int attempt = 0; attempt < 100; ++attempt) {
    uint64_t value = seed ^ (++counter * 0xBF58476D1CE4E5B9u);
    for (size_t i = 4; i < name->size(); ++i) {
      (*name)[i] = "abcdefghijklmnopqrstuvwxyz0123456789"[value % 36];
      value /= 36;
    }
    SignalsHeld held;
    if (live != nullptr && live->abandoned) {
      errno = ECANCELED;
      return false;
    }
    if (make()) {
      if (live != nullptr)
        live->named = true;
      return true;
    }
    if (errno != EEXIST)
      return false;
  }
  errno = EEXIST;
  return false;
}

}  // namespace

TemporaryFile::~TemporaryFile() {
  if (fd_ >= 0)
    close(fd_);
  {
    SignalsHeld held;
    if (live_.named)
      unlinkat(live_.directory, name_.c_str(), 0);
    live_.named = false;
  }
  if (slot_ >= 0)
    live_files[slot_].store(nullptr);
}

int TemporaryFile::Register(int directory) {
  if (slot_ >= 0 || live_.directory >= 0)
    return 0;
  name_.assign(10, '\0');  // its letters are filled in on use, in place
  live_.directory = directory;
  live_.name = name_.c_str();
  for (int i = 0; i < kLiveSlots && slot_ < 0; ++i) {
    LiveFile* expected = nullptr;
    if (live_files[i].compare_exchange_strong(expected, &live_))
      slot_ = i;
  }
  return 0;
}

int TemporaryFile::CreateUnnamed(int directory) {
  Register(directory);
  // Linking the unnamed file goes through /proc; without it, it could
  // never be named.
  if (access("/proc/self/fd", X_OK) != 0)
    return EOPNOTSUPP;
  fd_ = openat(directory, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
  if (fd_ < 0)
    return NoUnnamedFiles(errno) ? EOPNOTSUPP : errno;
  proc_path_ = "/proc/self/fd/" + std::to_string(fd_);
  return 0;
}

int TemporaryFile::CreateNamed(int directory) {
  Register(directory);
  if (TakeName(&name_, &live_, [&] {
        fd_ =
            openat(directory, name_.c_str(),
                   O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        return fd_ >= 0;
      }))
    return 0;
  return errno != 0 ? errno : EEXIST;
}

int TemporaryFile::Write(std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = write(fd_, data.data(), data.size());
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0)
      return errno;
    if (n == 0)
      return EIO;
    data.remove_prefix(static_cast<size_t>(n));
    written_ += n;
  }
  if (written_ - hinted_ >= kWriteBackStep) {
    sync_file_range(fd_, hinted_, written_ - hinted_, SYNC_FILE_RANGE_WRITE);
    hinted_ = written_;
  }
  return 0;
}

int TemporaryFile::Name() {
  if (proc_path_.empty())
    return 0;
  if (TakeName(&name_, &live_, [this] {
        return linkat(AT_FDCWD, proc_path_.c_str(), live_.directory,
                      name_.c_str(), AT_SYMLINK_FOLLOW) == 0;
      }))
    return 0;
  return errno;
}

int TemporaryFile::RenameOver(const std::string& target) {
  SignalsHeld held;
  if (live_.abandoned)
    return ECANCELED;
  if (renameat(live_.directory, name_.c_str(), live_.directory,
               target.c_str()) != 0)
    return errno;
  live_.named = false;
  return 0;
}

int TemporaryFile::LinkAs(const std::string& target) {
  SignalsHeld held;
  if (live_.abandoned)
    return ECANCELED;
  if (!proc_path_.empty()) {
    return linkat(AT_FDCWD, proc_path_.c_str(), live_.directory, target.c_str(),
                  AT_SYMLINK_FOLLOW) == 0
               ? 0
               : errno;
  }
  int result = renameat2(live_.directory, name_.c_str(), live_.directory,
                         target.c_str(), RENAME_NOREPLACE);
  // A file system that cannot rename without replacing: a file that
  // appeared in between is replaced, as a rename always did.
  if (result != 0 && errno == EINVAL) {
    result = renameat(live_.directory, name_.c_str(), live_.directory,
                      target.c_str());
  }
  if (result != 0)
    return errno;
  live_.named = false;
  return 0;
}

void RemoveTemporaryFiles() {
  const int error = errno;
  for (std::atomic<LiveFile*>& slot : live_files) {
    LiveFile* file = slot.load();
    if (file == nullptr)
      continue;
    file->abandoned = true;
    if (file->named)
      unlinkat(file->directory, file->name, 0);
  }
  errno = error;
}

}  // namespace files
