// common/report.h: the texts that tell the user an error ended a file's run
// or the whole run.
#ifndef COMMON_REPORT_H_
#define COMMON_REPORT_H_

#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

namespace common {

/// Code location shown in every report.
inline constexpr std::string_view kCodeLocation = "00000000";

/// What a report shows of an error: its kind name, message and input line
/// (0 when none). A common::AppError gives its own; std::bad_alloc gives
/// "EOutOfMemory" and "Out of memory"; any other error the option error's
/// kind and its text.
struct ErrorParts {
  std::string_view kind;
  std::string_view message;
  int64_t input_line = 0;
};
ErrorParts PartsOf(const std::exception& error);

/// The error report, whole and without its line end:
/// "Exception at 00000000: KIND:", a lone LF, \a message, and a "." unless
/// the text already ends with one.
std::string ComposeReport(std::string_view kind, std::string_view message);

/// "Input line N.", the line that follows the report of an error raised
/// while input line \a line (from 1) was converted.
std::string InputLineNote(int64_t line);

/// The notice written to standard error when even the report could not be
/// written: "An unhandled exception occurred at $00000000:", then the kind
/// and message of the error that stopped the report, then CR LF.
std::string UnhandledNotice(std::string_view kind, std::string_view message);

}  // namespace common

#endif  // COMMON_REPORT_H_
