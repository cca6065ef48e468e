// files/system_win.h: what the Windows file code shares: the system's text
// for an error and a handle that closes itself.
#ifndef FILES_SYSTEM_WIN_H_
#define FILES_SYSTEM_WIN_H_

#include <windows.h>

#include <string>

namespace files {

/// The system's text for \a code in UTF-8, without the line break and the
/// final period that the system puts after it.
std::string SystemText(DWORD code);

/// The code of the call that just failed; never ERROR_SUCCESS, so that a
/// failure is never taken for an existing file.
DWORD FailureCode();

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

}  // namespace files

#endif  // FILES_SYSTEM_WIN_H_
