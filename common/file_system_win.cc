// common/file_system_win.cc: the file operations on Windows, through the
// wide API. Paths come in as UTF-8 and go to the system as UTF-16.
#ifdef _WIN32

#include "common/file_system_win.h"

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
#include "common/file_system.h"
#include "common/input_file.h"
#include "common/utf.h"

namespace common {

namespace {

const wchar_t* Wide(const std::u16string& text) {
  static_assert(sizeof(wchar_t) == sizeof(char16_t));
  return reinterpret_cast<const wchar_t*>(text.c_str());
}

// The full path of \a wide; empty when the system cannot tell.
std::u16string FullPath(const std::u16string& wide) {
  const DWORD needed = GetFullPathNameW(Wide(wide), 0, nullptr, nullptr);
  if (needed == 0) {
    return std::u16string();
  }
  std::u16string full(needed, u'\0');
  const DWORD length = GetFullPathNameW(
      Wide(wide), needed, reinterpret_cast<wchar_t*>(full.data()), nullptr);
  full.resize(length == 0 || length >= needed ? 0 : length);
  return full;
}

// The path for the wide API. A path too long for the classic limit gets the
// "\\?\" form of its full path, which the limit does not bind.
std::u16string SystemPath(const std::string& path) {
  std::u16string wide = Utf8ToUtf16(path);
  if (wide.size() < MAX_PATH - 12 || wide.rfind(u"\\\\?\\", 0) == 0) {
    return wide;
  }
  const std::u16string full = FullPath(wide);
  if (full.empty() || full.rfind(u"\\\\?\\", 0) == 0) {
    return full.empty() ? wide : full;
  }
  if (full.rfind(u"\\\\", 0) == 0) {
    return u"\\\\?\\UNC\\" + full.substr(2);
  }
  return u"\\\\?\\" + full;
}

// The full path in the system's native form ("\??\C:\..."), which a rename
// through a handle takes.
std::u16string NativePath(const std::string& path) {
  std::u16string full = FullPath(Utf8ToUtf16(path));
  if (full.empty()) {
    full = Utf8ToUtf16(path);
  }
  if (full.rfind(u"\\\\?\\", 0) == 0) {
    return u"\\??\\" + full.substr(4);
  }
  if (full.rfind(u"\\\\", 0) == 0) {
    return u"\\??\\UNC\\" + full.substr(2);
  }
  return u"\\??\\" + full;
}

// The system's text for \a code in UTF-8, without the line break and the
// final period that the system puts after it.
std::string SystemText(DWORD code) {
  wchar_t* buffer = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
          FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::string text;
  if (length != 0 && buffer != nullptr) {
    text = Utf16ToUtf8(
        std::u16string_view(reinterpret_cast<const char16_t*>(buffer), length));
  }
  if (buffer != nullptr) {
    LocalFree(buffer);
  }
  while (!text.empty() && (text.back() == '\r' || text.back() == '\n' ||
                           text.back() == ' ' || text.back() == '.')) {
    text.pop_back();
  }
  if (text.empty()) {
    text = "System error " + std::to_string(code);
  }
  return text;
}

[[noreturn]] void ThrowCreateError(const std::string& path, DWORD code) {
  throw AppError(kCreateError,
                 "Unable to create file \"" + path + "\": " + SystemText(code));
}

// Closes a handle when it goes out of scope.
class Handle {
 public:
  explicit Handle(HANDLE handle) : handle_(handle) {}
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  ~Handle() { Close(); }

  HANDLE get() const { return handle_; }
  bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }

  /// Closes now; false when the system reports a failure.
  bool Close() {
    if (!valid()) {
      return true;
    }
    const bool closed = CloseHandle(handle_) != 0;
    handle_ = INVALID_HANDLE_VALUE;
    return closed;
  }

 private:
  HANDLE handle_;
};

// The directory part of \a path with its separator ("" for a bare name,
// "C:" for a drive-relative one).
std::string DirectoryOf(const std::string& path) {
  const size_t slash = path.find_last_of("\\/");
  if (slash != std::string::npos) {
    return path.substr(0, slash + 1);
  }
  if (path.size() >= 2 && path[1] == ':') {
    return path.substr(0, 2);
  }
  return std::string();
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

bool FileExists(const std::string& path) {
  const std::u16string wide = SystemPath(path);
  const DWORD attributes = GetFileAttributesW(Wide(wide));
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    return false;
  }
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
  }
  // A link: open it, which follows it, and look at what it leads to.
  Handle file(CreateFileW(
      Wide(wide), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  BY_HANDLE_FILE_INFORMATION info;
  if (!file.valid() || !GetFileInformationByHandle(file.get(), &info)) {
    return false;
  }
  return (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// The reading half of common/input_file.h lives here, beside the path and
// message helpers it shares with the rest of the file access.
struct InputFile::Impl {
  HANDLE file = INVALID_HANDLE_VALUE;
};

InputFile::InputFile(const std::string& path)
    : impl_(std::make_unique<Impl>()) {
  impl_->file = CreateFileW(Wide(SystemPath(path)), GENERIC_READ,
                            FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (impl_->file == INVALID_HANDLE_VALUE) {
    const DWORD code = GetLastError();
    throw AppError(kOpenError,
                   "Unable to open file \"" + path + "\": " + SystemText(code));
  }
}

InputFile::~InputFile() { CloseHandle(impl_->file); }

size_t InputFile::Read(char* data, size_t size) {
  const DWORD part = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
  DWORD got = 0;
  // A failed read ends the file as its end would.
  if (!ReadFile(impl_->file, data, part, &got, nullptr)) {
    return 0;
  }
  return got;
}

bool InputFile::Seek(uint64_t offset) {
  if (GetFileType(impl_->file) != FILE_TYPE_DISK) {
    return false;
  }
  LARGE_INTEGER to;
  to.QuadPart = static_cast<LONGLONG>(offset);
  return SetFilePointerEx(impl_->file, to, nullptr, FILE_BEGIN) != 0;
}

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
  std::u16string temporary;
  LiveFile live;
  DWORD create_error = 0;  // the system's code for a failed creation
  bool write_failed = false;
  bool committed = false;
};

AtomicFile::AtomicFile(std::string path, Temporary temporary)
    : impl_(std::make_unique<Impl>()) {
  impl_->target = std::move(path);
  const std::string directory = DirectoryOf(impl_->target);
  LiveFile& live = impl_->live;
  LiveLock lock;
  uint32_t seed = GetCurrentProcessId() * 2654435761u ^ GetTickCount();
  for (int attempt = 0; attempt < 100;
       ++attempt, seed = seed * 1664525u + 1013904223u) {
    impl_->temporary = SystemPath(directory + HexName(seed));
    live.file =
        CreateFileW(Wide(impl_->temporary), GENERIC_WRITE | DELETE, 0, nullptr,
                    CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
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
  if (impl_->write_failed || !FlushFileBuffers(live.file)) {
    throw AppError(kWriteError, "Stream write error");
  }
  const std::u16string target = NativePath(impl_->target);
  LiveLock lock;
  if (live.abandoned) {
    throw AppError(kWriteError, "Stream write error");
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

}  // namespace common

#endif  // _WIN32
