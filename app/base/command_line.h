// app/base/command_line.h: splitting a command line that the system hands
// over as one string (Windows) into the program and its arguments.
#ifndef APP_BASE_COMMAND_LINE_H_
#define APP_BASE_COMMAND_LINE_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace app::base {

/// One item of a command line: its text, double quotes dropped, and where a
/// wildcard stood outside double quotes.
struct CommandLineItem {
  std::string text;
  /// Offsets in \a text of the bytes "*" and "?" that stood outside double
  /// quotes, in increasing order.
  std::vector<size_t> unquoted_wildcards;
};

/// Splits \a command_line into items, the program as typed included: it is
/// the first item, and the caller drops it to get the arguments.
///
/// Bytes 1 to 32 separate items outside double quotes. A double quote
/// switches quoting on or off and is dropped; two double quotes in a row are
/// dropped together and switch nothing. A backslash is an ordinary byte. An
/// item that held a double quote exists even when it ends up empty, so `""`
/// gives one empty item.
std::vector<CommandLineItem> SplitCommandLineItems(
    std::string_view command_line);

/// The texts of SplitCommandLineItems(\a command_line).
std::vector<std::string> SplitCommandLine(std::string_view command_line);

}  // namespace app::base

#endif  // APP_BASE_COMMAND_LINE_H_
