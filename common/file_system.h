// common/file_system.h: the few file operations the converter needs, on
// POSIX and on Windows (wide API, paths given in UTF-8).
#ifndef COMMON_FILE_SYSTEM_H_
#define COMMON_FILE_SYSTEM_H_

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace common {

/// True when \a path names an existing entry that is not a directory; links
/// are followed, so a link counts when its target exists and is no directory.
bool FileExists(const std::string& path);

/// Why a path is no file to read: the system's error code (errno on POSIX,
/// the Windows error code on Windows) and the system's text for it, the
/// text that an open error shows.
struct FileError {
  int64_t code = 0;
  std::string text;
};

/// FileExists that, when it gives false, also fills \a why: for a
/// directory the error of opening one as a file (EISDIR on POSIX,
/// ERROR_ACCESS_DENIED on Windows), otherwise the error with which the test
/// failed. \a why is left alone when it gives true.
bool FileExists(const std::string& path, FileError* why);

/// How the temporary file of an AtomicFile is made.
enum class Temporary {
  /// One the system removes itself if the process dies, where it offers
  /// such files (an unnamed file on Linux, a file marked for deletion on
  /// Windows); a named one elsewhere.
  kSelfRemoving,
  /// Always a named file, removed by the program (also on an interrupt).
  kNamed,
};

/// A file written in pieces that takes the place of its target only when
/// it is complete: a new temporary file in the target's directory, then
/// renamed over the target. On any failure, and when it is dropped without
/// Commit, the temporary file is removed and an existing target stays
/// exactly as it was. While it lives, RemoveTemporaryFiles removes it too.
/// The replacement is faithful to what it replaces (common/replace_target.h):
/// links at the target are written through, a target the user may not write
/// is refused with the create error, and the new file keeps what the owner
/// set.
class AtomicFile {
 public:
  /// Creates the temporary file for target \a path. A failure is kept and
  /// raised by Commit, so that the caller decides when it is reported.
  explicit AtomicFile(std::string path,
                      Temporary temporary = Temporary::kSelfRemoving);
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;
  ~AtomicFile();

  /// Appends \a data. After a failure nothing more is written; the failure
  /// is raised by Commit.
  void Write(std::string_view data);

  /// Completes the file and renames it over the target. Throws the first
  /// failure: kCreateError "Unable to create file \"PATH\": SYSTEM TEXT"
  /// when the temporary file could not be created or the rename fails,
  /// kWriteError "Stream write error" when the data could not be written
  /// whole or RemoveTemporaryFiles has removed the file. On Windows a
  /// target held open elsewhere is tried again for about a second.
  void Commit();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

/// Removes the temporary files of all live AtomicFiles, for a run that is
/// being interrupted; none of them can be committed afterwards. On POSIX it
/// is async-signal-safe: it only unlinks names prepared beforehand, and a
/// name is never removed once it has become the target. On Windows it may
/// run on another thread: it waits while a file is being renamed.
void RemoveTemporaryFiles();

/// Writes \a data to \a path through an AtomicFile.
inline void WriteFileAtomically(const std::string& path,
                                std::string_view data) {
  AtomicFile file(path);
  file.Write(data);
  file.Commit();
}

}  // namespace common

#endif  // COMMON_FILE_SYSTEM_H_
