// files/keep/save_calls_posix.cc: the system's own calls of what a save
// keeps.
#include "files/keep/save_calls_posix.h"

#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace files {
namespace {

// Forwards each call unchanged to the system, leaving errno as the system set it; callers reach
// the table through one shared pointer, which a test can aim at a fake.
SaveCallTable system_calls;
SaveCallTable* calls_in_use = &system_calls;

}  // namespace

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

SaveCallTable& SaveCalls() { return *calls_in_use; }

void SetSaveCallsForTesting(SaveCallTable* calls) {
  // Only the pointer is kept, so a fake must outlive its use here; nullptr selects the system's
  // table, so SaveCalls() never dereferences null.
  calls_in_use = calls != nullptr ? calls : &system_calls;
}

}  // namespace files
