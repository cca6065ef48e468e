// files/save/rename_win.h: the rename that puts the finished temporary file
// of a Windows save in its target's place, and the information that rename
// hands the system.
#ifndef FILES_SAVE_RENAME_WIN_H_
#define FILES_SAVE_RENAME_WIN_H_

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
/// the save uses the system's, tests of the retries a fake.
class RenameCalls {
 public:
  virtual ~RenameCalls() = default;

  /// Renames the temporary file to the target: with the system's newer
  /// form (FileRenameInfoEx with POSIX semantics, which replaces a target
  /// that others hold open with leave to delete it) when \a posix_semantics,
  /// otherwise with the classic form (FileRenameInfo); replacing the target
  /// or not, as the calls were made for. Returns 0 or the system's error
  /// code.
  virtual unsigned long Rename(bool posix_semantics) = 0;

  /// Sets or clears the mark that deletes the temporary file when its last
  /// handle closes. Returns 0 or the system's error code.
  virtual unsigned long MarkForDeletion(bool marked) = 0;

  /// Waits \a milliseconds before the next try.
  virtual void Pause(unsigned long milliseconds) = 0;
};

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

/// Sets or clears the mark that deletes \a file (a HANDLE opened with
/// DELETE) when its last handle closes. Returns 0 or the system's error
/// code.
unsigned long MarkForDeletion(void* file, bool marked);

/// The system's calls for the open temporary file \a file (a HANDLE opened
/// with DELETE) and \a target in the native form, replacing it when
/// \a replace.
std::unique_ptr<RenameCalls> RenameCallsOf(void* file,
                                           const std::u16string& target,
                                           bool replace);

/// What the rename hands the system for \a target (in the native form
/// "\??\C:\..."), sized as the system documents it: the size of a
/// FILE_RENAME_INFO, with its replace flag as \a replace asks (with
/// \a posix_semantics, its flags for the newer form instead) and the name's
/// length in bytes
/// without the terminating NUL, plus the name's size. The name follows the
/// head, and then its terminating NUL, in the room the head leaves for one
/// character.
std::vector<unsigned char> RenameInformation(const std::u16string& target,
                                             bool posix_semantics,
                                             bool replace);

}  // namespace files

#endif  // FILES_SAVE_RENAME_WIN_H_
