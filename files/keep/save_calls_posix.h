// files/keep/save_calls_posix.h: the system calls by which a save on POSIX
// gives the new file what it keeps of the old one (many of them fail where
// no test can make them fail: a file system out of room for an access list,
// an owner refused by a quota), gathered so that unit tests can put a fake
// in their place.
#ifndef FILES_KEEP_SAVE_CALLS_POSIX_H_
#define FILES_KEEP_SAVE_CALLS_POSIX_H_

#include <sys/types.h>

#include <cstddef>

namespace files {

/// The calls, each as the system's function of that name in lower case: 0
/// on success, -1 with errno set on failure. PassOnProtections,
/// TakeNewOutputProtections and GiveNewOutputRights make every call of
/// these kinds through SaveCalls(); a fake overrides the ones it breaks.
class SaveCallTable {
 public:
  virtual ~SaveCallTable() = default;
  virtual int Fchown(int fd, uid_t owner, gid_t group);
  virtual int Fchmod(int fd, mode_t mode);
  virtual int Fsetxattr(int fd, const char* name, const void* value,
                        size_t size, int flags);
  virtual int Fremovexattr(int fd, const char* name);
};

/// The calls in use: the system's own unless a test has set others.
SaveCallTable& SaveCalls();

/// Makes \a calls the ones in use, or the system's own again for nullptr.
/// For unit tests only; not thread-safe.
void SetSaveCallsForTesting(SaveCallTable* calls);

}  // namespace files

#endif  // FILES_KEEP_SAVE_CALLS_POSIX_H_
