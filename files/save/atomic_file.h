// files/save/atomic_file.h: saving a file so that it takes the place of its
// target only when it is complete, in one order on every system.
#ifndef FILES_SAVE_ATOMIC_FILE_H_
#define FILES_SAVE_ATOMIC_FILE_H_

#include <memory>
#include <string>
#include <string_view>

#include "common/byte_sink.h"
#include "files/save/save_steps.h"
#include "files/system_error.h"

namespace files {

class Folder;

/// A file written in pieces that takes the place of its target only when
/// it is complete. On any failure, and when it is dropped without Commit,
/// the temporary file is removed and an existing target stays exactly as
/// it was; while it lives, RemoveTemporaryFiles removes it too. The steps
/// (files/save/save_steps.h) come in one order on every system. At the
/// start: the place, a look at the target, the temporary file (one that
/// removes itself, else a named one). Commit then replaces an output found
/// at the second look: flush, look again, pass on its protections, flush,
/// name, rename, flush the folder; or creates a new one: flush, look again,
/// take a new output's protections, flush, link under the final name, flush
/// the folder. What is at the name after the data reached the disk counts.
/// What is kept of the target is files/keep's.
class AtomicFile : public common::ByteSink {
 public:
  /// Starts the save to \a path, a file of \a folder (files/input/folder.h),
  /// which need not outlive it: the place, the first look and the temporary
  /// file. A failure is kept and raised by Commit, so that the caller
  /// decides when it is reported. \a faults, for tests, is asked before
  /// every step.
  AtomicFile(std::string path, const Folder& folder,
             SaveFaults* faults = nullptr);
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;
  ~AtomicFile() override;

  /// Appends \a data. After a failure nothing more is written; the failure
  /// is raised by Commit.
  void Write(std::string_view data) override;

  /// Completes the file and puts it in the target's place. Throws the first
  /// failure: common::kCreateError "Unable to create file \"PATH\": SYSTEM
  /// TEXT" for a failure at the start or of the look, the protections, the
  /// name, the rename or the link; common::kWriteError "Stream write error"
  /// when the data could not be written whole or flushed, the folder could
  /// not be flushed (the new file is then in place), or RemoveTemporaryFiles
  /// has removed the file.
  void Commit();

  /// True once Commit has put the new file in the target's place, even when
  /// Commit then failed (a folder that could not be flushed).
  bool InPlace() const { return in_place_; }

 private:
  /// Asks the faults about \a step, then carries it out by \a call.
  template <typename Call>
  SystemError Step(SaveStep step, Call call);

  std::string path_;
  std::unique_ptr<SaveSteps> steps_;
  SaveFaults* faults_;
  SystemError create_error_ = 0;  // of the start
  bool write_failed_ = false;
  bool in_place_ = false;
};

/// Removes the temporary files of all live AtomicFiles, for a run that is
/// being interrupted; none of them can be committed afterwards. On POSIX it
/// is async-signal-safe: it only unlinks names prepared beforehand, in
/// directories held open, and a name is never removed once it has become
/// the target. On Windows it may run on another thread: it waits while a
/// file is being renamed.
void RemoveTemporaryFiles();

}  // namespace files

#endif  // FILES_SAVE_ATOMIC_FILE_H_
