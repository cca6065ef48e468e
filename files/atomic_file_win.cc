// files/atomic_file_win.cc: the atomic save on Windows, through the wide
// API. Paths come in as UTF-8 and go to the system as UTF-16.
#include "files/atomic_file_win.h"

#include <windows.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/error.h"
#include "files/atomic_file.h"
#include "files/replace_target.h"
#include "files/system_path_win.h"
#include "files/system_win.h"

namespace files {

namespace {

[[noreturn]] void ThrowCreateError(const std::string& path, DWORD code) {
  common::ThrowCreateError(path, SystemText(code));
}

std::string HexName(uint32_t value) {
  static const char kDigits[] = "0123456789abcdef";
  std::string name = ".mrj";
  for (int shift = 28; shift >= 0; shift -= 4) {
    name.push_back(kDigits[(value >> shift) & 0xF]);
  }
  return name;
}

}  // namespace

namespace {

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

// FileRenameInfoEx, as the system documents it (22). mingw-w64's headers
// leave it out of FILE_INFO_BY_HANDLE_CLASS: their condition compares
// _WIN32_WINNT with a number of another scheme (NTDDI), which it never
// reaches.
constexpr auto kFileRenameInfoEx = static_cast<FILE_INFO_BY_HANDLE_CLASS>(22);

// Marks \a file for deletion when its last handle closes, or clears the
// mark. Returns 0 or the system's error code.
DWORD MarkForDeletion(HANDLE file, bool marked) {
  FILE_DISPOSITION_INFO info = {};
  info.DeleteFile = marked ? TRUE : FALSE;
  if (!SetFileInformationByHandle(file, FileDispositionInfo, &info,
                                  sizeof info)) {
    return FailureCode();
  }
  return 0;
}

// The final rename through the system, on the open temporary file.
class SystemRenameCalls : public RenameCalls {
 public:
  SystemRenameCalls(HANDLE file, std::u16string target)
      : file_(file), target_(std::move(target)) {}

  unsigned long Rename(bool posix_semantics) override {
    std::vector<unsigned char> info =
        RenameInformation(target_, posix_semantics);
    if (!SetFileInformationByHandle(
            file_, posix_semantics ? kFileRenameInfoEx : FileRenameInfo,
            info.data(), static_cast<DWORD>(info.size()))) {
      return FailureCode();
    }
    return 0;
  }
  unsigned long MarkForDeletion(bool marked) override {
    return files::MarkForDeletion(file_, marked);
  }
  void Pause(unsigned long milliseconds) override { Sleep(milliseconds); }

 private:
  HANDLE file_;
  std::u16string target_;
};

// Every call of a save through the system.
class SystemSaveCalls : public SaveCalls {
 public:
  SystemSaveCalls(HANDLE file, std::string target, bool may_set_owner)
      : file_(file),
        target_(std::move(target)),
        may_set_owner_(may_set_owner),
        rename_(file, NativePath(target_)) {}

  unsigned long Write(std::string_view data) override {
    while (!data.empty()) {
      const DWORD part = data.size() > 0x40000000
                             ? 0x40000000
                             : static_cast<DWORD>(data.size());
      DWORD done = 0;
      if (!WriteFile(file_, data.data(), part, &done, nullptr)) {
        return FailureCode();
      }
      if (done == 0) {
        return ERROR_WRITE_FAULT;
      }
      data.remove_prefix(done);
    }
    return 0;
  }
  unsigned long Flush() override {
    return FlushFileBuffers(file_) ? 0 : FailureCode();
  }
  unsigned long CheckReplaceable() override {
    return files::CheckReplaceable(target_);
  }
  unsigned long PassOnAttributes() override {
    return files::PassOnAttributes(target_, file_, may_set_owner_);
  }
  unsigned long Rename(bool posix_semantics) override {
    return rename_.Rename(posix_semantics);
  }
  unsigned long MarkForDeletion(bool marked) override {
    return rename_.MarkForDeletion(marked);
  }
  void Pause(unsigned long milliseconds) override {
    rename_.Pause(milliseconds);
  }

 private:
  HANDLE file_;
  std::string target_;
  bool may_set_owner_;
  SystemRenameCalls rename_;
};

// What tests put around the system's calls; empty for none.
std::function<std::unique_ptr<SaveCalls>(std::unique_ptr<SaveCalls>)>&
SaveCallsWrapper() {
  static auto* wrap = new std::function<std::unique_ptr<SaveCalls>(
      std::unique_ptr<SaveCalls>)>();
  return *wrap;
}

// The errors by which the system or a file system refuses the newer form of
// the rename.
bool RefusesNewerRename(unsigned long error) {
  return error == ERROR_INVALID_PARAMETER || error == ERROR_NOT_SUPPORTED ||
         error == ERROR_INVALID_FUNCTION;
}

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

}  // namespace

unsigned long RenameRetryingWhileHeld(
    const std::function<unsigned long()>& rename,
    const std::function<void(unsigned long)>& pause) {
  constexpr unsigned long kPatience = 1000;  // milliseconds
  unsigned long error = rename();
  unsigned long waited = 0;
  for (unsigned long delay = 10;
       (error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED) &&
       waited < kPatience;
       delay = std::min(delay * 2, 250ul)) {
    delay = std::min(delay, kPatience - waited);
    pause(delay);
    waited += delay;
    error = rename();
  }
  return error;
}

unsigned long RenameOverTarget(RenameCalls& calls, bool* marked) {
  const bool self_removing = *marked;
  bool posix_semantics = true;
  return RenameRetryingWhileHeld(
      [&]() -> unsigned long {
        // Never renamed while marked: the new output would go when the
        // handle closes.
        if (*marked) {
          if (const unsigned long error = calls.MarkForDeletion(false)) {
            return error;
          }
          *marked = false;
        }
        unsigned long error = calls.Rename(posix_semantics);
        if (posix_semantics && RefusesNewerRename(error)) {
          posix_semantics = false;
          error = calls.Rename(false);
        }
        if (error != 0 && self_removing) {
          *marked = calls.MarkForDeletion(true) == 0;
        }
        return error;
      },
      [&](unsigned long milliseconds) { calls.Pause(milliseconds); });
}

std::vector<unsigned char> RenameInformation(const std::u16string& target,
                                             bool posix_semantics) {
  FILE_RENAME_INFO head;
  std::memset(&head, 0, sizeof head);
  if (posix_semantics) {
    head.Flags =
        FILE_RENAME_FLAG_REPLACE_IF_EXISTS | FILE_RENAME_FLAG_POSIX_SEMANTICS;
  } else {
    head.ReplaceIfExists = TRUE;
  }
  head.RootDirectory = nullptr;
  const size_t name_bytes = target.size() * sizeof(char16_t);
  head.FileNameLength = static_cast<DWORD>(name_bytes);
  // The structure ends in room for one character, which takes the
  // terminating NUL after the name.
  const size_t name_offset = offsetof(FILE_RENAME_INFO, FileName);
  const char16_t terminator = u'\0';
  static_assert(sizeof(FILE_RENAME_INFO) >= name_offset + sizeof terminator);
  std::vector<unsigned char> buffer(sizeof(FILE_RENAME_INFO) + name_bytes);
  std::memcpy(buffer.data(), &head, sizeof head);
  std::memcpy(buffer.data() + name_offset, target.data(), name_bytes);
  std::memcpy(buffer.data() + name_offset + name_bytes, &terminator,
              sizeof terminator);
  return buffer;
}

void WrapSaveCallsForTesting(
    std::function<std::unique_ptr<SaveCalls>(std::unique_ptr<SaveCalls>)>
        wrap) {
  SaveCallsWrapper() = std::move(wrap);
}

std::unique_ptr<RenameCalls> RenameCallsOf(void* file,
                                           const std::u16string& target) {
  return std::make_unique<SystemRenameCalls>(file, target);
}

struct AtomicFile::Impl {
  std::string target;
  std::string final_target;  // the end of the links at target, if any
  std::u16string temporary;
  LiveFile live;
  std::unique_ptr<SaveCalls> calls;  // on live.file, once it is open
  DWORD create_error = 0;      // the system's code for a failed creation
  bool may_set_owner = false;  // the file is open with WRITE_OWNER
  bool write_failed = false;
  bool committed = false;
};

AtomicFile::AtomicFile(std::string path, Temporary temporary)
    : impl_(std::make_unique<Impl>()) {
  impl_->target = std::move(path);
  impl_->create_error = ResolveOutputPath(impl_->target, &impl_->final_target);
  if (impl_->create_error == 0) {
    impl_->create_error = CheckReplaceable(impl_->final_target);
  }
  if (impl_->create_error != 0) {
    return;
  }
  const std::string directory = DirectoryOf(impl_->final_target);
  LiveFile& live = impl_->live;
  LiveLock lock;
  uint32_t seed = GetCurrentProcessId() * 2654435761u ^ GetTickCount();
  for (int attempt = 0; attempt < 100;
       ++attempt, seed = seed * 1664525u + 1013904223u) {
    impl_->temporary = SystemPath(directory + HexName(seed));
    live.file = CreateTemporary(impl_->temporary, &impl_->may_set_owner);
    if (live.file != INVALID_HANDLE_VALUE) {
      break;
    }
    const DWORD code = GetLastError();
    if (code != ERROR_FILE_EXISTS && code != ERROR_ALREADY_EXISTS) {
      impl_->create_error = code;
      return;
    }
  }
  if (live.file == INVALID_HANDLE_VALUE) {
    impl_->create_error = ERROR_FILE_EXISTS;
    return;
  }
  // Marked right away, the file goes with the process however it ends.
  // Where the mark is refused, the file is removed by name instead.
  if (temporary == Temporary::kSelfRemoving) {
    live.marked = MarkForDeletion(live.file, true) == 0;
  }
  LiveFiles().push_back(&live);
  impl_->calls = std::make_unique<SystemSaveCalls>(
      live.file, impl_->final_target, impl_->may_set_owner);
  if (SaveCallsWrapper()) {
    impl_->calls = SaveCallsWrapper()(std::move(impl_->calls));
  }
}

// The folder is the path itself on Windows.
AtomicFile::AtomicFile(std::string path, const Folder& /*folder*/,
                       Temporary temporary)
    : AtomicFile(std::move(path), temporary) {}

AtomicFile::~AtomicFile() {
  LiveFile& live = impl_->live;
  if (live.file == INVALID_HANDLE_VALUE) {
    return;
  }
  {
    LiveLock lock;
    Forget(&live);
  }
  CloseHandle(live.file);
  if (!impl_->committed && !live.marked) {
    DeleteFileW(Wide(impl_->temporary));
  }
}

void AtomicFile::Write(std::string_view data) {
  if (impl_->create_error != 0 || impl_->write_failed) {
    return;
  }
  impl_->write_failed = impl_->calls->Write(data) != 0;
}

void AtomicFile::Commit() {
  if (impl_->create_error != 0) {
    ThrowCreateError(impl_->target, impl_->create_error);
  }
  SaveCalls& calls = *impl_->calls;
  if (impl_->write_failed || calls.Flush() != 0) {
    common::ThrowWriteError();
  }
  // Looked at again after the flush, which may take long: the target may
  // have been made read-only, closed to the user or given other
  // permissions during the run, and what it is now counts.
  if (const DWORD code = calls.CheckReplaceable()) {
    ThrowCreateError(impl_->target, code);
  }
  if (const DWORD code = calls.PassOnAttributes()) {
    ThrowCreateError(impl_->target, code);
  }
  LiveFile& live = impl_->live;
  LiveLock lock;
  if (live.abandoned) {
    common::ThrowWriteError();
  }
  if (const DWORD error = RenameOverTarget(calls, &live.marked)) {
    ThrowCreateError(impl_->target, error);
  }
  // The file is the target now: no interrupt may touch it.
  Forget(&live);
  impl_->committed = true;
}

bool AtomicFile::InPlace() const { return impl_->committed; }

// A new file takes its folder's permissions, as any program's does.
void AtomicFile::LimitReadersTo(const FileRights& /*input*/) {}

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
