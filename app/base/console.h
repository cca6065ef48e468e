// app/base/console.h: the console dialogue: lines out, a wait for Enter.
#ifndef APP_BASE_CONSOLE_H_
#define APP_BASE_CONSOLE_H_

#include <string_view>

namespace app::base {

/// Writes \a text and CR LF to standard output and flushes it. Throws
/// AppError kInOutError when the write or the flush fails.
void WriteLine(std::string_view text);

/// Writes \a text to standard output as it is (no line end) and flushes it.
/// Throws AppError kInOutError when the write or the flush fails.
void WriteText(std::string_view text);

/// Waits for Enter: reads standard input up to and including the next line
/// feed. Returns at once at the end of the input, including a closed pipe
/// or no standard input at all. Throws AppError kInOutError on any other
/// read failure.
void WaitForEnter();

/// True when a console shared by \a process_count processes (0: no console,
/// or the count is unknown) is a window opened for this program alone, as
/// for a file dropped on its icon: only such a window closes when it ends.
bool IsOwnConsoleWindow(unsigned long process_count);

/// Writes \a text to standard error, best effort: the last resort has no
/// one left to tell of its own failure.
void WriteToStandardError(std::string_view text);

}  // namespace app::base

#endif  // APP_BASE_CONSOLE_H_
