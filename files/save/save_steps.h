// files/save/save_steps.h: the steps of an atomic save, which each system
// carries out in its own way while AtomicFile (files/save/atomic_file.h)
// keeps their order, and the faults that tests put into them.
#ifndef FILES_SAVE_SAVE_STEPS_H_
#define FILES_SAVE_SAVE_STEPS_H_

#include <memory>
#include <string>
#include <string_view>

#include "files/system_error.h"

namespace files {

class Folder;

/// The steps of a save, as tests name them.
enum class SaveStep {
  kPlace,           // reach the output's folder and name
  kLook,            // look at what is at the name (at the start, at the end)
  kCreate,          // make the temporary file (self-removing, then named)
  kWrite,           // write data to it
  kFlush,           // flush it to the disk (the data, then the protections)
  kProtections,     // give it the protections of the output it replaces
  kNewProtections,  // give it the protections of a new output
  kName,            // give it a temporary name beside the output
  kRename,          // rename it over the output
  kLink,            // link it under the output's name, where none is
  kFlushFolder,     // flush the folder
  kReadSecurity,    // Windows: read the old output's security descriptor
};

/// The name of \a step in lower case: "place", "look", "create", "write",
/// "flush", "protections", "new protections", "name", "rename", "link",
/// "flush folder", "read security".
const char* SaveStepName(SaveStep step);

/// Faults put into a save by a test: asked before every step is carried out
/// (and before the parts of a step that SaveStep lists), in order.
class SaveFaults {
 public:
  virtual ~SaveFaults() = default;
  /// 0 to let \a step go ahead, or the error the step fails with in its
  /// place (the step is then not carried out).
  virtual SystemError Before(SaveStep step) = 0;
};

/// One system's way of carrying out each step of a save to one output.
/// Every step returns 0 or the system's error code; kCanceled once
/// RemoveTemporaryFiles has removed the temporary file.
class SaveSteps {
 public:
  virtual ~SaveSteps() = default;
  /// Reaches the output's folder and the name the save writes (symbolic
  /// links at the output followed).
  virtual SystemError Place() = 0;
  /// Looks at the name: 0 when the save may put a file there, with \a exists
  /// telling whether an output is there to be replaced.
  virtual SystemError Look(bool* exists) = 0;
  /// Makes the temporary file, for an output that \a replacing tells exists:
  /// with \a self_removing, one the system removes itself should the process
  /// die (kNotSupported where the system or file system has none), else a
  /// named one, which the program removes.
  virtual SystemError Create(bool self_removing, bool replacing) = 0;
  virtual SystemError Write(std::string_view data) = 0;
  virtual SystemError Flush() = 0;
  /// Passes the protections of the output found by the last Look on.
  virtual SystemError PassOnProtections() = 0;
  /// Gives the file the protections of a new output.
  virtual SystemError TakeNewProtections() = 0;
  /// Gives a file without a name a temporary one beside the output.
  virtual SystemError Name() = 0;
  /// Renames the file over the output.
  virtual SystemError Rename() = 0;
  /// Links the file under the output's name: kFileExists when a file has
  /// appeared there.
  virtual SystemError Link() = 0;
  virtual SystemError FlushFolder() = 0;
};

/// The system's steps of a save to \a path, a file of \a folder, which need
/// not outlive them; \a faults (may be null) is asked before the parts of a
/// step that SaveStep lists.
std::unique_ptr<SaveSteps> SystemSaveSteps(const Folder& folder,
                                           const std::string& path,
                                           SaveFaults* faults);

}  // namespace files

#endif  // FILES_SAVE_SAVE_STEPS_H_
