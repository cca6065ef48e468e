// files/save/atomic_file.cc: the order of the steps of a save, the same on
// every system.
#include "files/save/atomic_file.h"

#include <string>
#include <utility>

#include "common/error.h"
#include "files/save/save_steps.h"

namespace files {
namespace {

// A failure of a step that puts the file in place: the create error, or the
// write error when RemoveTemporaryFiles has removed the file.
[[noreturn]] void ThrowPlaceError(const std::string& path, SystemError error) {
  if (error == kCanceled)
    common::ThrowWriteError();
  ThrowCreateError(path, error);
}

}  // namespace

const char* SaveStepName(SaveStep step) {
  switch (step) {
  case SaveStep::kPlace:
    return "place";
  case SaveStep::kLook:
    return "look";
  case SaveStep::kCreate:
    return "create";
  case SaveStep::kWrite:
    return "write";
  case SaveStep::kFlush:
    return "flush";
  case SaveStep::kProtections:
    return "protections";
  case SaveStep::kNewProtections:
    return "new protections";
  case SaveStep::kName:
    return "name";
  case SaveStep::kRename:
    return "rename";
  case SaveStep::kLink:
    return "link";
  case SaveStep::kFlushFolder:
    return "flush folder";
  case SaveStep::kReadSecurity:
    return "read security";
  }
  return "?";
}

template <typename Call>
SystemError AtomicFile::Step(SaveStep step, Call call) {
  if (faults_ != nullptr) {
    if (const SystemError error = faults_->Before(step))
      return error;
  }
  return call();
}

AtomicFile::AtomicFile(std::string path, const Folder& folder,
                       SaveFaults* faults)
    : path_(std::move(path)),
      steps_(SystemSaveSteps(folder, path_, faults)),
      faults_(faults) {
  SaveSteps& steps = *steps_;
  bool exists = false;
  create_error_ = Step(SaveStep::kPlace, [&] { return steps.Place(); });
  if (create_error_ == 0)
    create_error_ = Step(SaveStep::kLook, [&] { return steps.Look(&exists); });
  if (create_error_ != 0)
    return;
  create_error_ =
      Step(SaveStep::kCreate, [&] { return steps.Create(true, exists); });
  if (create_error_ == kNotSupported) {
    create_error_ =
        Step(SaveStep::kCreate, [&] { return steps.Create(false, exists); });
  }
}

AtomicFile::~AtomicFile() = default;

void AtomicFile::Write(std::string_view data) {
  if (create_error_ != 0 || write_failed_)
    return;
  write_failed_ =
      Step(SaveStep::kWrite, [&] { return steps_->Write(data); }) != 0;
}

void AtomicFile::Commit() {
  SaveSteps& steps = *steps_;
  if (create_error_ != 0)
    ThrowCreateError(path_, create_error_);
  if (write_failed_)
    common::ThrowWriteError();
  // The data reaches the disk first: what is at the name when it is there
  // counts, not what was there before, so a change made during the flush
  // is honoured. The protections given then are flushed too (little more
  // than the file's inode).
  if (Step(SaveStep::kFlush, [&] { return steps.Flush(); }) != 0)
    common::ThrowWriteError();
  bool exists = false;
  if (const SystemError error =
          Step(SaveStep::kLook, [&] { return steps.Look(&exists); }))
    ThrowCreateError(path_, error);
  const SystemError protected_error =
      exists ? Step(SaveStep::kProtections,
                    [&] { return steps.PassOnProtections(); })
             : Step(SaveStep::kNewProtections,
                    [&] { return steps.TakeNewProtections(); });
  if (protected_error != 0)
    ThrowCreateError(path_, protected_error);
  if (Step(SaveStep::kFlush, [&] { return steps.Flush(); }) != 0)
    common::ThrowWriteError();
  if (exists) {
    if (const SystemError error =
            Step(SaveStep::kName, [&] { return steps.Name(); }))
      ThrowPlaceError(path_, error);
    if (const SystemError error =
            Step(SaveStep::kRename, [&] { return steps.Rename(); }))
      ThrowPlaceError(path_, error);
  } else if (const SystemError error =
                 Step(SaveStep::kLink, [&] { return steps.Link(); })) {
    ThrowPlaceError(path_, error);
  }
  in_place_ = true;
  // The new name lasts only once the folder is on the disk too.
  if (Step(SaveStep::kFlushFolder, [&] { return steps.FlushFolder(); }) != 0)
    common::ThrowWriteError();
}

}  // namespace files
