// files/save_calls_posix.cc: the system's own calls of the save.
#include "files/save_calls_posix.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace files {
namespace {

// The methods here hand their arguments to the system call unchanged and leave errno as the call
// set it, so a caller must read it before calling anything else. SaveCalls() returns the table
// that calls_in_use points to, at first this plain one. SetSaveCallsForTesting() moves that
// pointer, and a subclass set there inherits the real call for whatever it doesn't override.
SaveCallTable system_calls;
// Not owned: a fake must stay alive until another table or nullptr is set.
SaveCallTable* calls_in_use = &system_calls;

}  // namespace

int SaveCallTable::Openat(int directory, const char* name, int flags,
                          mode_t mode) {
  return ::openat(directory, name, flags, mode);
}

ssize_t SaveCallTable::Write(int fd, const void* data, size_t size) {
  // One call without a retry: a short count or EINTR reaches the caller.
  return ::write(fd, data, size);
}

int SaveCallTable::SyncFileRange(int fd, off_t offset, off_t size,
                                 unsigned int flags) {
  return ::sync_file_range(fd, offset, size, flags);
}

int SaveCallTable::Fchown(int fd, uid_t owner, gid_t group) {
  return ::fchown(fd, owner, group);
}

int SaveCallTable::Fchmod(int fd, mode_t mode) { return ::fchmod(fd, mode); }

int SaveCallTable::Fsetxattr(int fd, const char* name, const void* value,
                             size_t size, int flags) {
  return ::fsetxattr(fd, name, value, size, flags);
}

int SaveCallTable::Fremovexattr(int fd, const char* name) {
  return ::fremovexattr(fd, name);
}

int SaveCallTable::Fsync(int fd) { return ::fsync(fd); }

int SaveCallTable::Linkat(int from_directory, const char* from,
                          int to_directory, const char* to, int flags) {
  return ::linkat(from_directory, from, to_directory, to, flags);
}

int SaveCallTable::Renameat(int from_directory, const char* from,
                            int to_directory, const char* to) {
  return ::renameat(from_directory, from, to_directory, to);
}

SaveCallTable& SaveCalls() { return *calls_in_use; }

void SetSaveCallsForTesting(SaveCallTable* calls) {
  calls_in_use = calls != nullptr ? calls : &system_calls;
}

}  // namespace files
