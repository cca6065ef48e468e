// app/base/platform_win.cc: the platform services on Windows. The command
// line and the program path come from the wide API and are turned into
// UTF-8; the console is switched to UTF-8 output for the run.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/base/command_line.h"
#include "app/base/platform.h"
#include "app/base/wildcard.h"
#include "common/utf.h"
#include "files/save/atomic_file.h"

namespace app::base {

namespace {

UINT previous_output_code_page = 0;

void RestoreConsoleOutputCodePage() {
  std::fflush(stdout);
  SetConsoleOutputCP(previous_output_code_page);
}

std::u16string_view AsUtf16(const wchar_t* text, size_t size) {
  static_assert(sizeof(wchar_t) == sizeof(char16_t));
  return {reinterpret_cast<const char16_t*>(text), size};
}

bool HasStandardHandle(DWORD std_handle) {
  const HANDLE handle = GetStdHandle(std_handle);
  return handle != nullptr && handle != INVALID_HANDLE_VALUE;
}

// A stream the process was started without is left alone: the runtime may
// treat _setmode on it as a fatal invalid parameter.
void SetBinaryMode(FILE* stream, DWORD std_handle) {
  const int fd = _fileno(stream);
  if (HasStandardHandle(std_handle) && fd >= 0) {
    _setmode(fd, _O_BINARY);
  }
}

// Runs on a thread of its own. Returning FALSE hands the event on to the
// system's handler, which ends the process as it would have.
BOOL WINAPI HandleConsoleEvent(DWORD event) {
  if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT ||
      event == CTRL_CLOSE_EVENT) {
    files::RemoveTemporaryFiles();
  }
  return FALSE;
}

}  // namespace

std::vector<std::string> CommandLineArguments(int /*argc*/, char** /*argv*/) {
  // argv holds the arguments in the ANSI code page, which loses every
  // letter outside it: split the UTF-16 command line ourselves. No shell
  // expands wildcards on Windows, and the runtime's own expansion (off)
  // would match folders too: expand them here, before the options are seen.
  const wchar_t* line = GetCommandLineW();
  std::vector<CommandLineItem> items = SplitCommandLineItems(
      common::Utf16ToUtf8(AsUtf16(line, line == nullptr ? 0 : wcslen(line))));
  if (!items.empty()) {
    items.erase(items.begin());
  }
  return ExpandWildcards(std::move(items), SystemFileNames());
}

std::string ExecutablePath(const char* /*argv0*/) {
  std::vector<wchar_t> buffer(MAX_PATH);
  for (;;) {
    const auto size = static_cast<DWORD>(buffer.size());
    const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), size);
    if (length == 0) {
      return std::string();
    }
    // A full buffer means the path may have been cut: try a bigger one.
    if (length < size) {
      return common::Utf16ToUtf8(AsUtf16(buffer.data(), length));
    }
    buffer.resize(buffer.size() * 2);
  }
}

void PrepareConsole() {
  // Binary mode: the lines we write end in CR LF already, and text mode
  // would make that CR CR LF.
  SetBinaryMode(stdout, STD_OUTPUT_HANDLE);
  SetBinaryMode(stderr, STD_ERROR_HANDLE);
  SetBinaryMode(stdin, STD_INPUT_HANDLE);
  // Started without standard input, every read from it fails, with an error
  // that differs from runtime to runtime; the null device gives the end of
  // the input instead, as a closed descriptor 0 does on POSIX.
  if (!HasStandardHandle(STD_INPUT_HANDLE)) {
    std::freopen("NUL", "rb", stdin);
  }
  // No console (output redirected, no window) gives code page 0.
  const UINT current = GetConsoleOutputCP();
  if (current != 0 && current != CP_UTF8 && SetConsoleOutputCP(CP_UTF8)) {
    previous_output_code_page = current;
    std::atexit(RestoreConsoleOutputCodePage);
  }
}

unsigned long ConsoleProcessCount() {
  // With room for one, the call still gives the whole count.
  DWORD process = 0;
  return GetConsoleProcessList(&process, 1);
}

void RemoveTemporaryFilesOnInterrupt() {
  SetConsoleCtrlHandler(HandleConsoleEvent, TRUE);
}

}  // namespace app::base
