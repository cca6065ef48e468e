// app/base/console.cc
#include "app/base/console.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "common/error.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace app::base {
namespace {

[[noreturn]] void ThrowOutputError(int error) {
  throw common::AppError(common::kInOutError,
                         std::string("Unable to write to standard output: ") +
                             std::strerror(error));
}

// A pipe whose writer has gone, or no standard input at all, is the end of
// the input: nobody is there to press Enter.
bool IsEndOfInput(int error) { return error == EBADF || error == EPIPE; }

// A Windows process started without standard input has no handle for it;
// its runtime would call the read an invalid argument, like other failures.
bool HasStandardInput() {
#ifdef _WIN32
  const HANDLE handle = GetStdHandle(STD_INPUT_HANDLE);
  return handle != nullptr && handle != INVALID_HANDLE_VALUE;
#else
  return true;
#endif
}

}  // namespace

void WriteText(std::string_view text) {
  errno = 0;
  if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size()) {
    ThrowOutputError(errno);
  }
  if (std::fflush(stdout) != 0)
    ThrowOutputError(errno);
}

void WriteLine(std::string_view text) {
  std::string line;
  line.reserve(text.size() + 2);
  line.append(text);
  line.append("\r\n");
  WriteText(line);
}

void WaitForEnter() {
  if (!HasStandardInput())
    return;
  for (;;) {
    errno = 0;
    const int c = std::getchar();
    if (c == '\n')
      return;
    if (c != EOF)
      continue;
    const int error = errno;
    if (std::ferror(stdin) && !IsEndOfInput(error)) {
      throw common::AppError(
          common::kInOutError,
          std::string("Unable to read from standard input: ") +
              std::strerror(error));
    }
    return;
  }
}

bool IsOwnConsoleWindow(unsigned long process_count) {
  return process_count == 1;
}

void WriteToStandardError(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
}

}  // namespace app::base
