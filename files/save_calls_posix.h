// files/save_calls_posix.h: the system calls of the POSIX save, each step of
// it that can fail (many of them where no test can make them fail: a file
// system out of room for an access list, a disk that loses a write),
// gathered so that unit tests can put a fake in their place.
#ifndef FILES_SAVE_CALLS_POSIX_H_
#define FILES_SAVE_CALLS_POSIX_H_

#include <sys/types.h>

#include <cstddef>

namespace files {

/// The calls, each as the system's function of that name in lower case (the
/// descriptor for Openat): 0 on success, -1 with errno set on failure. The save makes every call of these
/// kinds through SaveCalls(); a fake overrides the ones it breaks.
class SaveCallTable {
 public:
  virtual ~SaveCallTable() = default;
  virtual int Openat(int directory, const char* name, int flags, mode_t mode);
  /// The number of bytes written, or -1.
  virtual ssize_t Write(int fd, const void* data, size_t size);
  virtual int SyncFileRange(int fd, off_t offset, off_t size,
                            unsigned int flags);
  virtual int Fchown(int fd, uid_t owner, gid_t group);
  virtual int Fchmod(int fd, mode_t mode);
  virtual int Fsetxattr(int fd, const char* name, const void* value,
                        size_t size, int flags);
  virtual int Fremovexattr(int fd, const char* name);
  virtual int Fsync(int fd);
  virtual int Linkat(int from_directory, const char* from, int to_directory,
                     const char* to, int flags);
  virtual int Renameat(int from_directory, const char* from, int to_directory,
                       const char* to);
};

/// The calls in use: the system's own unless a test has set others.
SaveCallTable& SaveCalls();

/// Makes \a calls the ones in use, or the system's own again for nullptr.
/// For unit tests only; not thread-safe.
void SetSaveCallsForTesting(SaveCallTable* calls);

}  // namespace files

#endif  // FILES_SAVE_CALLS_POSIX_H_
