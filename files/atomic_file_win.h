// files/atomic_file_win.h: the part of the Windows save that tests drive
// with a fake file system.
#ifndef FILES_FILE_SYSTEM_WIN_H_
#define FILES_FILE_SYSTEM_WIN_H_

#include <functional>

namespace files {

/// Calls \a rename (which returns 0 or the system's error code) until it
/// succeeds. While it fails with a sharing violation or access denied (an
/// indexer, a virus scanner or a viewer holding the target open for a
/// moment), it is tried again after short, growing pauses (10 ms, doubling
/// up to 250 ms) through \a pause, for about a second in all. Returns 0 or
/// the last error; any other error is returned at once.
unsigned long RenameRetryingWhileHeld(
    const std::function<unsigned long()>& rename,
    const std::function<void(unsigned long)>& pause);

}  // namespace files

#endif  // FILES_FILE_SYSTEM_WIN_H_
