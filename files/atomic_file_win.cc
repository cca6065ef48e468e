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
  throw common::AppError(
      common::kCreateError,
      "Unable to create file \"" + path + "\": " + SystemText(code));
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

// Marks \a file for deletion when its last handle closes, or clears the
// mark; false when the system refuses.
bool MarkForDeletion(HANDLE file, bool marked) {
  FILE_DISPOSITION_INFO info = {};
  info.DeleteFile = marked ? TRUE : FALSE;
  return SetFileInformationByHandle(file, FileDispositionInfo, &info,
                                    sizeof info) != 0;
}

// Renames the open \a file to \a target (a native path), replacing what is
// there. Returns 0 or the system's error code.
DWORD RenameOpenFile(HANDLE file, const std::u16string& target) {
  const size_t name_bytes = target.size() * sizeof(char16_t);
  const size_t size = offsetof(FILE_RENAME_INFO, FileName) + name_bytes;
  std::vector<uint64_t> buffer((size + sizeof(uint64_t)) / sizeof(uint64_t));
  auto* info = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
  info->ReplaceIfExists = TRUE;
  info->RootDirectory = nullptr;
  info->FileNameLength = static_cast<DWORD>(name_bytes);
  std::memcpy(info->FileName, target.data(), name_bytes);
  if (!SetFileInformationByHandle(file, FileRenameInfo, info,
                                  static_cast<DWORD>(size))) {
    return GetLastError();
  }
  return 0;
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

struct AtomicFile::Impl {
  std::string target;
  std::string final_target;  // the end of the links at target, if any
  std::u16string temporary;
  LiveFile live;
  DWORD create_error = 0;  // the system's code for a failed creation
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
    live.file =
        CreateFileW(Wide(impl_->temporary), GENERIC_WRITE | DELETE | WRITE_DAC,
                    0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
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
    live.marked = MarkForDeletion(live.file, true);
  }
  LiveFiles().push_back(&live);
}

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
  while (!data.empty()) {
    const DWORD part =
        data.size() > 0x40000000 ? 0x40000000 : static_cast<DWORD>(data.size());
    DWORD done = 0;
    if (!WriteFile(impl_->live.file, data.data(), part, &done, nullptr) ||
        done == 0) {
      impl_->write_failed = true;
      return;
    }
    data.remove_prefix(done);
  }
}

void AtomicFile::Commit() {
  if (impl_->create_error != 0) {
    ThrowCreateError(impl_->target, impl_->create_error);
  }
  LiveFile& live = impl_->live;
  if (!impl_->write_failed) {
    if (const DWORD code = PassOnAttributes(impl_->final_target, live.file)) {
      ThrowCreateError(impl_->target, code);
    }
  }
  if (impl_->write_failed || !FlushFileBuffers(live.file)) {
    throw common::AppError(common::kWriteError, "Stream write error");
  }
  const std::u16string target = NativePath(impl_->final_target);
  LiveLock lock;
  if (live.abandoned) {
    throw common::AppError(common::kWriteError, "Stream write error");
  }
  // The mark is cleared only for the rename, through the same handle: the
  // file never has a moment without an owner that removes it.
  if (live.marked) {
    if (!MarkForDeletion(live.file, false)) {
      ThrowCreateError(impl_->target, GetLastError());
    }
    live.marked = false;
  }
  const DWORD error = RenameRetryingWhileHeld(
      [&] { return RenameOpenFile(live.file, target); },
      [](unsigned long milliseconds) { Sleep(milliseconds); });
  if (error != 0) {
    live.marked = MarkForDeletion(live.file, true);
    ThrowCreateError(impl_->target, error);
  }
  // The file is the target now: no interrupt may touch it.
  Forget(&live);
  impl_->committed = true;
}

void RemoveTemporaryFiles() {
  LiveLock lock;
  for (LiveFile* live : LiveFiles()) {
    live->abandoned = true;
    if (!live->marked) {
      live->marked = MarkForDeletion(live->file, true);
    }
  }
}

}  // namespace files
