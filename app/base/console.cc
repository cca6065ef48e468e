// app/base/console.cc
#include "app/base/console.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "common/error.h"

namespace app::base {
namespace {

[[noreturn]] void ThrowOutputError(int error) {
  throw common::AppError(common::kInOutError,
                         std::string("Unable to write to standard output: ") +
                             std::strerror(error));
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
  for (;;) {
    errno = 0;
    const int c = std::getchar();
    if (c == '\n')
      return;
    if (c != EOF)
      continue;
    const int error = errno;
    // No standard input at all, or a pipe whose writer has gone, is the end
    // of the input: nobody is there to press Enter.
    if (std::ferror(stdin) && error != EBADF && error != EPIPE) {
      throw common::AppError(
          common::kInOutError,
          std::string("Unable to read from standard input: ") +
              std::strerror(error));
    }
    return;
  }
}

void WriteToStandardError(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
}

}  // namespace app::base
