// files/save/save_steps_win.cc: the steps of a save on Windows, through the
// wide API. Paths come in as UTF-8 and go to the system as UTF-16; the
// folder is the path itself, looked up anew at every step.
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "files/keep/replace_target_win.h"
#include "files/save/atomic_file.h"
#include "files/save/rename_win.h"
#include "files/save/save_steps.h"
#include "files/system_path_win.h"
#include "files/system_win.h"

namespace files {
namespace {

std::string HexName(uint32_t value) {
  static const char kDigits[] = "0123456789abcdef";
  std::string name = ".mrj";
  for (int shift = 28; shift >= 0; shift -= 4) {
    name.push_back(kDigits[(value >> shift) & 0xF]);
  }
  return name;
}

// A live temporary file as RemoveTemporaryFiles sees it.
struct LiveFile {
  HANDLE file = INVALID_HANDLE_VALUE;
  bool marked = false;     // for deletion when its last handle closes
  bool abandoned = false;  // RemoveTemporaryFiles has removed it
};

// The live files. RemoveTemporaryFiles may run on the console's control
// thread while the main thread saves: the lock keeps a creation, a rename
// and the removal apart. Writes need no lock: a file marked for deletion
// may go on being written until its handle closes.
SRWLOCK live_lock = SRWLOCK_INIT;
std::vector<LiveFile*>& LiveFiles() {
  static std::vector<LiveFile*>* files = new std::vector<LiveFile*>();
  return *files;
}

// Takes \a live off the list (if it is on it); the lock must be held.
void Forget(LiveFile* live) {
  std::vector<LiveFile*>& files = LiveFiles();
  const auto found = std::find(files.begin(), files.end(), live);
  if (found != files.end()) {
    files.erase(found);
  }
}

class LiveLock {
 public:
  LiveLock() { AcquireSRWLockExclusive(&live_lock); }
  LiveLock(const LiveLock&) = delete;
  LiveLock& operator=(const LiveLock&) = delete;
  ~LiveLock() { ReleaseSRWLockExclusive(&live_lock); }
};

// Creates the temporary file \a name. It is opened to change its owner too
// where the folder allows that; \a may_set_owner tells whether it was.
HANDLE CreateTemporary(const std::u16string& name, bool* may_set_owner) {
  const DWORD access = GENERIC_WRITE | DELETE | WRITE_DAC;
  HANDLE file = CreateFileW(Wide(name), access | WRITE_OWNER, 0, nullptr,
                            CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  *may_set_owner = file != INVALID_HANDLE_VALUE;
  if (file == INVALID_HANDLE_VALUE && GetLastError() == ERROR_ACCESS_DENIED) {
    file = CreateFileW(Wide(name), access, 0, nullptr, CREATE_NEW,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
  }
  return file;
}

class WindowsSaveSteps : public SaveSteps {
 public:
  WindowsSaveSteps(std::string target, SaveFaults* faults)
      : target_(std::move(target)), faults_(faults) {}
  ~WindowsSaveSteps() override {
    if (live_.file == INVALID_HANDLE_VALUE) {
      return;
    }
    {
      LiveLock lock;
      Forget(&live_);
    }
    CloseHandle(live_.file);
    if (!committed_ && !live_.marked) {
      DeleteFileW(Wide(temporary_));
    }
  }

  SystemError Place() override {
    return ResolveOutputPath(target_, &final_target_);
  }
  SystemError Look(bool* exists) override {
    const DWORD attributes =
        GetFileAttributesW(Wide(SystemPath(final_target_)));
    *exists = attributes != INVALID_FILE_ATTRIBUTES &&
              (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
    return CheckReplaceable(final_target_);
  }
  // Marked right away, the file goes with the process however it ends.
  // Where the mark is refused, the file is removed by name instead.
  SystemError Create(bool self_removing, bool /*replacing*/) override {
    const std::string directory = DirectoryOf(final_target_);
    LiveLock lock;
    uint32_t seed = GetCurrentProcessId() * 2654435761u ^ GetTickCount();
    for (int attempt = 0; attempt < 100;
         ++attempt, seed = seed * 1664525u + 1013904223u) {
      temporary_ = SystemPath(directory + HexName(seed));
      live_.file = CreateTemporary(temporary_, &may_set_owner_);
      if (live_.file != INVALID_HANDLE_VALUE) {
        break;
      }
      const DWORD code = GetLastError();
      if (code != ERROR_FILE_EXISTS && code != ERROR_ALREADY_EXISTS) {
        return code;
      }
    }
    if (live_.file == INVALID_HANDLE_VALUE) {
      return ERROR_FILE_EXISTS;
    }
    if (self_removing) {
      live_.marked = MarkForDeletion(live_.file, true) == 0;
    }
    LiveFiles().push_back(&live_);
    return 0;
  }
  SystemError Write(std::string_view data) override {
    while (!data.empty()) {
      const DWORD part = data.size() > 0x40000000
                             ? 0x40000000
                             : static_cast<DWORD>(data.size());
      DWORD done = 0;
      if (!WriteFile(live_.file, data.data(), part, &done, nullptr)) {
        return FailureCode();
      }
      if (done == 0) {
        return ERROR_WRITE_FAULT;
      }
      data.remove_prefix(done);
    }
    return 0;
  }
  SystemError Flush() override {
    return FlushFileBuffers(live_.file) ? 0 : FailureCode();
  }
  SystemError PassOnProtections() override {
    return PassOnAttributes(final_target_, live_.file, may_set_owner_, faults_);
  }
  // A new file has its folder's permissions, as every program's has.
  SystemError TakeNewProtections() override { return 0; }
  SystemError Name() override { return 0; }  // it has one from the start
  SystemError Rename() override { return RenameTo(true); }
  SystemError Link() override { return RenameTo(false); }
  SystemError FlushFolder() override { return 0; }

 private:
  SystemError RenameTo(bool replace) {
    LiveLock lock;
    if (live_.abandoned) {
      return kCanceled;
    }
    const std::unique_ptr<RenameCalls> calls =
        RenameCallsOf(live_.file, NativePath(final_target_), replace);
    if (const unsigned long error = RenameOverTarget(*calls, &live_.marked)) {
      // A file that appeared at the name is one that exists.
      return !replace && error == ERROR_ALREADY_EXISTS ? kFileExists : error;
    }
    // The file is the target now: no interrupt may touch it.
    Forget(&live_);
    committed_ = true;
    return 0;
  }

  std::string target_;
  std::string final_target_;  // the end of the links at target_, if any
  SaveFaults* faults_;
  std::u16string temporary_;
  LiveFile live_;
  bool may_set_owner_ = false;  // the file is open with WRITE_OWNER
  bool committed_ = false;
};

}  // namespace

std::unique_ptr<SaveSteps> SystemSaveSteps(const Folder& /*folder*/,
                                           const std::string& path,
                                           SaveFaults* faults) {
  return std::make_unique<WindowsSaveSteps>(path, faults);
}

void RemoveTemporaryFiles() {
  LiveLock lock;
  for (LiveFile* live : LiveFiles()) {
    live->abandoned = true;
    if (!live->marked) {
      live->marked = MarkForDeletion(live->file, true) == 0;
    }
  }
}

}  // namespace files
