// tests/save_faults.h: faults put into a save, the same on every system:
// the Nth call of a step fails alone, or something happens just before it;
// and every step asked about is noted, in order.
#ifndef TESTS_SAVE_FAULTS_H_
#define TESTS_SAVE_FAULTS_H_

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "files/input/folder.h"
#include "files/save/atomic_file.h"
#include "files/save/save_steps.h"

namespace tests {

class FaultPlan : public files::SaveFaults {
 public:
  /// Makes the \a nth call of \a step (from 1) fail with \a error.
  FaultPlan& Fail(files::SaveStep step, int nth, files::SystemError error) {
    faults_[{step, nth}] = error;
    return *this;
  }
  /// Makes the temporary file a named one: the self-removing one is
  /// refused as a file system without such files refuses it.
  FaultPlan& NamedOnly() {
    return Fail(files::SaveStep::kCreate, 1, files::kNotSupported);
  }
  /// Calls \a action just before the \a nth call of \a step.
  FaultPlan& Meanwhile(files::SaveStep step, int nth,
                       std::function<void()> action) {
    actions_[{step, nth}] = std::move(action);
    return *this;
  }

  /// The steps asked about so far, by SaveStepName.
  const std::vector<std::string>& steps() const { return steps_; }

  files::SystemError Before(files::SaveStep step) override {
    steps_.push_back(files::SaveStepName(step));
    const std::pair<files::SaveStep, int> call{step, ++calls_[step]};
    if (const auto action = actions_.find(call); action != actions_.end())
      action->second();
    const auto fault = faults_.find(call);
    return fault != faults_.end() ? fault->second : 0;
  }

 private:
  std::map<std::pair<files::SaveStep, int>, files::SystemError> faults_;
  std::map<std::pair<files::SaveStep, int>, std::function<void()>> actions_;
  std::map<files::SaveStep, int> calls_;
  std::vector<std::string> steps_;
};

/// Saves \a data as \a path through an AtomicFile, the faults of \a faults
/// put in.
inline void SaveFile(const std::string& path, const std::string& data,
                     files::SaveFaults* faults = nullptr) {
  const files::Folder folder(path);
  files::AtomicFile file(path, folder, faults);
  file.Write(data);
  file.Commit();
}

}  // namespace tests

#endif  // TESTS_SAVE_FAULTS_H_
