// files/atomic_file.h: saving a file so that it takes the place of its
// target only when it is complete, on POSIX and on Windows (wide API, paths
// given in UTF-8).
#ifndef FILES_ATOMIC_FILE_H_
#define FILES_ATOMIC_FILE_H_

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "common/byte_sink.h"
#include "files/kept_rights.h"

namespace files {

class Folder;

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
/// The replacement is faithful to what it replaces (files/replace_target.h):
/// links at the target are written through, a target the user may not write
/// is refused with the create error, and the new file keeps what the owner
/// set. On both systems the file is flushed to the disk, then the target
/// is looked at again and what is there then counts (its protections are
/// passed on) before the rename. On POSIX the target's directory is opened
/// once and every step works in it; the links are followed under the rule
/// for shared folders (files/output_place_posix.h); the protections are
/// flushed too, and the directory after the rename.
class AtomicFile : public common::ByteSink {
 public:
  /// Creates the temporary file for target \a path. A failure is kept and
  /// raised by Commit, so that the caller decides when it is reported.
  explicit AtomicFile(std::string path,
                      Temporary temporary = Temporary::kSelfRemoving);
  /// Creates the temporary file for target \a path, a file of \a folder
  /// (files/folder.h): on POSIX its last part is found in the folder
  /// reached, however the path changes meanwhile; a folder that was not
  /// reached is the create error.
  AtomicFile(std::string path, const Folder& folder,
             Temporary temporary = Temporary::kSelfRemoving);
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;
  ~AtomicFile() override;

  /// Makes a new output (no file at the target when Commit looks) no more
  /// readable than the file converted, of rights \a input: a class of users
  /// gets read only where every member could read the input
  /// (files/kept_rights.h). Without it, a new output is made as any new
  /// file. On Windows nothing: a new file takes its folder's permissions.
  void LimitReadersTo(const FileRights& input);

  /// Appends \a data. After a failure nothing more is written; the failure
  /// is raised by Commit.
  void Write(std::string_view data) override;

  /// Completes the file and renames it over the target. Throws the first
  /// failure: common::kCreateError "Unable to create file \"PATH\": SYSTEM
  /// TEXT" when the temporary file could not be created, the target may not
  /// be replaced or the rename fails, common::kWriteError "Stream write
  /// error" when the data could not be written whole or flushed to the disk
  /// or RemoveTemporaryFiles has removed the file. On POSIX a failed flush of
  /// the directory is the write error too, although the new file is then in
  /// place. On Windows a target held open elsewhere is tried again for about
  /// a second.
  void Commit();

  /// True once Commit has put the new file in the target's place, even when
  /// Commit then failed (on POSIX, a directory that could not be flushed).
  bool InPlace() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

/// Removes the temporary files of all live AtomicFiles, for a run that is
/// being interrupted; none of them can be committed afterwards. On POSIX it
/// is async-signal-safe: it only unlinks names prepared beforehand, in
/// directories held open, and a name is never removed once it has become
/// the target. On Windows it may
/// run on another thread: it waits while a file is being renamed.
void RemoveTemporaryFiles();

/// Writes \a data to \a path through an AtomicFile.
inline void WriteFileAtomically(const std::string& path,
                                std::string_view data) {
  AtomicFile file(path);
  file.Write(data);
  file.Commit();
}

}  // namespace files

#endif  // FILES_ATOMIC_FILE_H_
