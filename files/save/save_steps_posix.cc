// files/save/save_steps_posix.cc: the steps of a save on POSIX systems. The
// output's folder is opened once and every step works in it.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <string>
#include <string_view>

#include "files/descriptor_posix.h"
#include "files/input/folder_posix.h"
#include "files/keep/replace_target_posix.h"
#include "files/save/output_place_posix.h"
#include "files/save/save_steps.h"
#include "files/save/temporary_file_posix.h"

namespace files {
namespace {

class PosixSaveSteps : public SaveSteps {
 public:
  PosixSaveSteps(const Folder& folder, const std::string& path)
      : name_(NameInFolder(path)), folder_error_(folder.impl().error) {
    if (folder_error_ == 0) {
      folder_.Reset(fcntl(folder.impl().fd.get(), F_DUPFD_CLOEXEC, 0));
      if (!folder_.valid())
        folder_error_ = errno;
    }
  }

  SystemError Place() override {
    if (folder_error_ != 0)
      return folder_error_;
    return OpenOutputPlace(folder_.get(), name_, &place_);
  }
  SystemError Look(bool* exists) override {
    const SystemError error =
        CheckReplaceable(place_.directory.get(), place_.name, &existing_);
    *exists = existing_.exists;
    return error;
  }
  // Neither a temporary name nor a rename can be undone in an append-only
  // folder: only an unnamed file linked where no output is may be saved
  // there, and anything else is refused before a name is made.
  SystemError Create(bool self_removing, bool replacing) override {
    const int directory = place_.directory.get();
    if ((replacing || !self_removing) && AppendOnlyFolder(directory))
      return EPERM;
    return self_removing ? temporary_.CreateUnnamed(directory)
                         : temporary_.CreateNamed(directory);
  }
  SystemError Write(std::string_view data) override {
    return temporary_.Write(data);
  }
  SystemError Flush() override {
    return fsync(temporary_.fd()) == 0 ? 0 : errno;
  }
  SystemError PassOnProtections() override {
    return files::PassOnProtections(place_.directory.get(), place_.name,
                                    existing_.status, temporary_.fd());
  }
  SystemError TakeNewProtections() override {
    return TakeNewOutputProtections(temporary_.fd(), !temporary_.unnamed());
  }
  SystemError Name() override {
    if (temporary_.unnamed() && AppendOnlyFolder(place_.directory.get()))
      return EPERM;
    return temporary_.Name();
  }
  SystemError Rename() override { return temporary_.RenameOver(place_.name); }
  SystemError Link() override { return temporary_.LinkAs(place_.name); }
  // A file system that cannot flush a directory says EINVAL.
  SystemError FlushFolder() override {
    if (!place_.flushable || fsync(place_.directory.get()) == 0 ||
        errno == EINVAL)
      return 0;
    return errno;
  }

 private:
  std::string name_;
  Descriptor folder_;
  int folder_error_;
  OutputPlace place_;  // outlives temporary_, whose name lies in its folder
  ExistingOutput existing_;
  TemporaryFile temporary_;
};

}  // namespace

std::unique_ptr<SaveSteps> SystemSaveSteps(const Folder& folder,
                                           const std::string& path,
                                           SaveFaults* /*faults*/) {
  return std::make_unique<PosixSaveSteps>(folder, path);
}

}  // namespace files
