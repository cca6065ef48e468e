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
#include <optional>
#include <string>
#include <utility>

#include "common/error.h"
#include "files/atomic_file.h"
#include "files/folder.h"
#include "files/new_output_posix.h"
#include "files/output_place_posix.h"
#include "files/replace_target.h"
#include "files/save_calls_posix.h"

namespace files {
namespace {

[[noreturn]] void ThrowCreateError(const std::string& path, int error) {
  common::ThrowCreateError(path, std::strerror(error));
}

using common::ThrowWriteError;

// A live temporary file as RemoveTemporaryFiles sees it. A signal handler
// may read it at any moment: `directory` and `name` are set before the file
// gets a name and keep their place (the directory stays open while the file
// lives); `named` says whether a file exists under the name.
struct LiveFile {
  int directory = -1;
  const char* name = nullptr;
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

// The temporary file: unnamed where the system offers it, given a short
// name of its own in the target's directory before the rename. Removed
// unless the rename made it the target. Every name is taken in the
// directory's descriptor, which must stay open while the file lives.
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
        unlinkat(live_.directory, name_.c_str(), 0);
      live_.named = false;
    }
    if (slot_ >= 0)
      live_files[slot_].store(nullptr);
  }

  // Creates the file in \a directory. An unnamed file and a named one made
  // for a new output get the mode of any new file (0666 less the umask, or
  // the directory's default ACL); \a named_mode is the mode of a named one.
  // Returns false with errno set when it cannot be created.
  bool Create(int directory, Temporary temporary, mode_t named_mode) {
    name_.assign(10, '\0');  // its letters are filled in on use, in place
    live_.directory = directory;
    live_.name = name_.c_str();
    for (int i = 0; i < kLiveSlots && slot_ < 0; ++i) {
      LiveFile* expected = nullptr;
      if (live_files[i].compare_exchange_strong(expected, &live_))
        slot_ = i;
    }
    // Linking the unnamed file goes through /proc; without it, it could
    // never be named.
    if (temporary == Temporary::kSelfRemoving &&
        access("/proc/self/fd", X_OK) == 0) {
      fd_ = SaveCalls().Openat(directory, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC,
                               0666);
      if (fd_ >= 0) {
        proc_path_ = "/proc/self/fd/" + std::to_string(fd_);
        return true;
      }
      if (!NoUnnamedFiles(errno))
        return false;
    }
    return TakeName(&name_, &live_, [&] {
      fd_ = SaveCalls().Openat(
          directory, name_.c_str(),
          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, named_mode);
      return fd_ >= 0;
    });
  }

  // Writes all of \a data; false on a short or failed write. Every few MiB
  // the kernel is asked to start writing back (a hint: its failure is no
  // failure of the write).
  bool Write(std::string_view data) {
    while (!data.empty()) {
      ssize_t n = SaveCalls().Write(fd_, data.data(), data.size());
      if (n < 0 && errno == EINTR)
        continue;
      if (n <= 0)
        return false;
      data.remove_prefix(static_cast<size_t>(n));
      written_ += n;
    }
    if (written_ - hinted_ >= kWriteBackStep) {
      SaveCalls().SyncFileRange(fd_, hinted_, written_ - hinted_,
                                SYNC_FILE_RANGE_WRITE);
      hinted_ = written_;
    }
    return true;
  }

  int fd() const { return fd_; }
  bool unnamed() const { return !proc_path_.empty(); }

  // Links an unnamed file into the directory under a short name of its
  // own; a named file is there already. It must still be open. Returns
  // false with errno set on failure.
  bool LinkIntoFolder() {
    if (proc_path_.empty())
      return true;
    return TakeName(&name_, &live_, [this] {
      return SaveCalls().Linkat(AT_FDCWD, proc_path_.c_str(), live_.directory,
                                name_.c_str(), AT_SYMLINK_FOLLOW) == 0;
    });
  }

  // Closes the file; a failed close means the data may not have reached it.
  bool Close() {
    int result = close(fd_);
    fd_ = -1;
    return result == 0;
  }

  // Renames the named file over \a target in its directory; on success it
  // is no longer ours. Fails with ECANCELED once RemoveTemporaryFiles has
  // removed it.
  bool RenameTo(const std::string& target) {
    SignalsHeld held;
    if (live_.abandoned) {
      errno = ECANCELED;
      return false;
    }
    if (SaveCalls().Renameat(live_.directory, name_.c_str(), live_.directory,
                             target.c_str()) != 0)
      return false;
    live_.named = false;
    return true;
  }

  bool abandoned() const { return live_.abandoned; }

 private:
  int fd_ = -1;
  std::string name_;       // the short name, its letters filled in on use
  std::string proc_path_;  // of an unnamed file: its descriptor in /proc
  off_t written_ = 0;
  off_t hinted_ = 0;  // where the last write-back hint ended
  LiveFile live_;
  int slot_ = -1;
};

// Makes the named file open at \a fd private again, as it was made (0600,
// no access ACL), for an output that went away during the run: what a new
// file would get cannot be learnt without making one that others see, and
// this errs towards fewer readers. Returns 0 or the errno of the failure.
int KeepPrivate(int fd) {
  if (SaveCalls().Fremovexattr(fd, "system.posix_acl_access") != 0 &&
      errno != ENODATA && errno != ENOTSUP)
    return errno;
  return SaveCalls().Fchmod(fd, 0600) != 0 ? errno : 0;
}

}  // namespace

struct AtomicFile::Impl {
  std::string target;
  OutputPlace place;  // outlives temp, whose name lies in its directory
  TempFile temp;
  // A named file made to replace an output has that output's protections
  // from the start; should the output be gone at the end, it is private.
  bool protected_early = false;
  // The rights of the file converted, which a new output takes its readers
  // from.
  std::optional<FileRights> input;
  bool in_place = false;  // the rename has put the file in the target's place
  int create_error = 0;   // errno of a failed creation
  bool write_failed = false;

  // Creates the temporary file in the place opened, unless create_error
  // says it could not be.
  void Start(Temporary temporary);
};

AtomicFile::AtomicFile(std::string path, Temporary temporary)
    : impl_(std::make_unique<Impl>()) {
  impl_->target = std::move(path);
  impl_->create_error = OpenOutputPlace(impl_->target, &impl_->place);
  impl_->Start(temporary);
}

AtomicFile::AtomicFile(std::string path, const Folder& folder,
                       Temporary temporary)
    : impl_(std::make_unique<Impl>()) {
  impl_->target = std::move(path);
  impl_->create_error =
      folder.error() != 0
          ? folder.error()
          : OpenOutputPlace(folder.descriptor(), Folder::NameIn(impl_->target),
                            &impl_->place);
  impl_->Start(temporary);
}

void AtomicFile::Impl::Start(Temporary temporary) {
  ExistingOutput existing;
  if (create_error == 0) {
    create_error =
        CheckReplaceable(place.directory.get(), place.name, &existing);
  }
  if (create_error != 0)
    return;
  // A named file is seen by others at once: one replacing a file is
  // private until it has that file's protections, before a byte is in it.
  if (!temp.Create(place.directory.get(), temporary,
                   existing.exists ? 0600 : 0666)) {
    create_error = errno != 0 ? errno : EEXIST;
  } else if (existing.exists && !temp.unnamed()) {
    protected_early = true;
    create_error = PassOnProtections(place.directory.get(), place.name,
                                     existing.status, temp.fd());
  }
}

AtomicFile::~AtomicFile() = default;

void AtomicFile::LimitReadersTo(const FileRights& input) {
  impl_->input = input;
}

void AtomicFile::Write(std::string_view data) {
  if (impl_->create_error != 0 || impl_->write_failed)
    return;
  if (!impl_->temp.Write(data))
    impl_->write_failed = true;
}

void AtomicFile::Commit() {
  Impl& impl = *impl_;
  if (impl.create_error != 0)
    ThrowCreateError(impl.target, impl.create_error);
  if (impl.write_failed)
    ThrowWriteError();
  TempFile& temp = impl.temp;
  const int directory = impl.place.directory.get();
  const std::string& name = impl.place.name;
  // The data reaches the disk first: what is at the name when it is there
  // counts, not what was there before, so a change made during the flush
  // is honoured. The protections passed on then are flushed too (little
  // more than the file's inode).
  if (SaveCalls().Fsync(temp.fd()) != 0)
    ThrowWriteError();
  ExistingOutput existing;
  int error = CheckReplaceable(directory, name, &existing);
  if (error == 0 && existing.exists) {
    error = PassOnProtections(directory, name, existing.status, temp.fd());
  } else if (error == 0 && impl.input) {
    error = GiveNewOutputRights(directory, *impl.input, temp.fd());
  } else if (error == 0 && impl.protected_early) {
    error = KeepPrivate(temp.fd());
  }
  if (error != 0)
    ThrowCreateError(impl.target, error);
  if (SaveCalls().Fsync(temp.fd()) != 0)
    ThrowWriteError();
  if (!temp.LinkIntoFolder()) {
    if (temp.abandoned())
      ThrowWriteError();
    ThrowCreateError(impl.target, errno);
  }
  if (!temp.Close())
    ThrowWriteError();
  if (!temp.RenameTo(name)) {
    if (temp.abandoned())
      ThrowWriteError();
    ThrowCreateError(impl.target, errno);
  }
  impl.in_place = true;
  // The new name lasts only once the directory is on the disk too; a file
  // system that cannot flush a directory says EINVAL.
  if (impl.place.flushable && SaveCalls().Fsync(directory) != 0 &&
      errno != EINVAL)
    ThrowWriteError();
}

bool AtomicFile::InPlace() const { return impl_->in_place; }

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
