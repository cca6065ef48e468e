// files/save/rename_win.cc: the final rename of a save on Windows, through
// the open temporary file.
#include "files/save/rename_win.h"

#include <windows.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "files/system_win.h"

namespace files {
namespace {

// FileRenameInfoEx, as the system documents it (22). mingw-w64's headers
// leave it out of FILE_INFO_BY_HANDLE_CLASS: their condition compares
// _WIN32_WINNT with a number of another scheme (NTDDI), which it never
// reaches.
constexpr auto kFileRenameInfoEx = static_cast<FILE_INFO_BY_HANDLE_CLASS>(22);

// The final rename through the system, on the open temporary file.
class SystemRenameCalls : public RenameCalls {
 public:
  SystemRenameCalls(HANDLE file, std::u16string target, bool replace)
      : file_(file), target_(std::move(target)), replace_(replace) {}

  unsigned long Rename(bool posix_semantics) override {
    std::vector<unsigned char> info =
        RenameInformation(target_, posix_semantics, replace_);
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
  bool replace_;
};

// The errors by which the system or a file system refuses the newer form of
// the rename.
bool RefusesNewerRename(unsigned long error) {
  return error == ERROR_INVALID_PARAMETER || error == ERROR_NOT_SUPPORTED ||
         error == ERROR_INVALID_FUNCTION;
}

}  // namespace

unsigned long MarkForDeletion(void* file, bool marked) {
  FILE_DISPOSITION_INFO info = {};
  info.DeleteFile = marked ? TRUE : FALSE;
  if (!SetFileInformationByHandle(file, FileDispositionInfo, &info,
                                  sizeof info)) {
    return FailureCode();
  }
  return 0;
}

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

std::unique_ptr<RenameCalls> RenameCallsOf(void* file,
                                           const std::u16string& target,
                                           bool replace) {
  return std::make_unique<SystemRenameCalls>(file, target, replace);
}

std::vector<unsigned char> RenameInformation(const std::u16string& target,
                                             bool posix_semantics,
                                             bool replace) {
  FILE_RENAME_INFO head;
  std::memset(&head, 0, sizeof head);
  if (posix_semantics) {
    head.Flags = FILE_RENAME_FLAG_POSIX_SEMANTICS |
                 (replace ? FILE_RENAME_FLAG_REPLACE_IF_EXISTS : 0);
  } else {
    head.ReplaceIfExists = replace ? TRUE : FALSE;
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

}  // namespace files
