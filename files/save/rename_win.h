// files/atomic_file_win.h: the parts of the Windows save that tests drive
// directly or with a fake file system: the rename of the finished temporary
// file over its target, and the information that rename hands the system.
#ifndef FILES_ATOMIC_FILE_WIN_H_
#define FILES_ATOMIC_FILE_WIN_H_

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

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

/// The calls the final rename of a save makes on its open temporary file;
/// the save uses the system's, tests a fake.
class RenameCalls {
 public:
  virtual ~RenameCalls() = default;

  /// Renames the temporary file over the target: with the system's newer
  /// form (FileRenameInfoEx, replacing and with POSIX semantics, which
  /// replaces a target that others hold open with leave to delete it) when
  /// \a posix_semantics, otherwise with the classic form (FileRenameInfo,
  /// replacing). Returns 0 or the system's error code.
  virtual unsigned long Rename(bool posix_semantics) = 0;

  /// Sets or clears the mark that deletes the temporary file when its last
  /// handle closes. Returns 0 or the system's error code.
  virtual unsigned long MarkForDeletion(bool marked) = 0;

  /// Waits \a milliseconds before the next try.
  virtual void Pause(unsigned long milliseconds) = 0;
};

/// Every call a save makes on its open temporary file and on its target,
/// from the first write to the rename: the rename's own and these, each
/// returning 0 or the system's error code. Commit makes them in this order:
/// Flush; CheckReplaceable, so that what is at the target's name after the
/// flush counts; PassOnAttributes, taken from the target as it is then;
/// the rename (RenameOverTarget).
class SaveCalls : public RenameCalls {
 public:
  /// Appends \a data to the temporary file, the whole of it.
  virtual unsigned long Write(std::string_view data) = 0;

  /// Flushes the temporary file's data to the disk (FlushFileBuffers).
  virtual unsigned long Flush() = 0;

  /// files::CheckReplaceable of the target.
  virtual unsigned long CheckReplaceable() = 0;

  /// files::PassOnAttributes from the target to the temporary file.
  virtual unsigned long PassOnAttributes() = 0;
};

/// Makes every AtomicFile created afterwards make its calls through what
/// \a wrap returns for the system's calls of that save (a recorder that
/// passes them on, or a fake in their place); an empty \a wrap restores
/// the system's own. For unit tests only; not thread-safe.
void WrapSaveCallsForTesting(
    std::function<std::unique_ptr<SaveCalls>(std::unique_ptr<SaveCalls>)> wrap);

/// Renames the temporary file over its target through \a calls. Each try
/// uses the newer form until the system or the file system refuses it
/// (ERROR_INVALID_PARAMETER, ERROR_NOT_SUPPORTED, ERROR_INVALID_FUNCTION),
/// then the classic form, at once and for the rest of the tries. A target
/// held open is tried again as RenameRetryingWhileHeld does. When
/// \a *marked, the deletion mark is cleared just before each try and set
/// again after each try that fails, so that a process killed while it waits
/// leaves no file behind; a try whose mark cannot be cleared renames
/// nothing. \a *marked tells whether the mark is set when this returns
/// (false after a success, or where the system refused to set it again).
/// Returns 0, or the system's code of the last rename or of the mark that
/// could not be cleared.
unsigned long RenameOverTarget(RenameCalls& calls, bool* marked);

/// The system's calls for the open temporary file \a file (a HANDLE opened
/// with DELETE) and \a target in the native form.
std::unique_ptr<RenameCalls> RenameCallsOf(void* file,
                                           const std::u16string& target);

/// What the rename hands the system for \a target (in the native form
/// "\??\C:\..."), sized as the system documents it: the size of a
/// FILE_RENAME_INFO, with its replace flag (with \a posix_semantics, its
/// flags for the newer form instead) and the name's length in bytes
/// without the terminating NUL, plus the name's size. The name follows the
/// head, and then its terminating NUL, in the room the head leaves for one
/// character.
std::vector<unsigned char> RenameInformation(const std::u16string& target,
                                             bool posix_semantics);

}  // namespace files

#endif  // FILES_ATOMIC_FILE_WIN_H_
