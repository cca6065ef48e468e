// app/base/report.h: the texts that tell the user an error ended the run.
#ifndef APP_BASE_REPORT_H_
#define APP_BASE_REPORT_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace app::base {

/// Code location shown in every report.
inline constexpr std::string_view kCodeLocation = "00000000";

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

}  // namespace app::base

#endif  // APP_BASE_REPORT_H_
