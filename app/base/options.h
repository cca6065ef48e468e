// app/base/options.h: the option check and the help test over the
// arguments of the command line.
#ifndef APP_BASE_OPTIONS_H_
#define APP_BASE_OPTIONS_H_

#include <string>
#include <string_view>
#include <vector>

namespace app::base {

/// Checks \a args (the arguments after the program name) in order and stops
/// at the first error. An empty argument or one not beginning with "-" is a
/// non-option. "-" alone is invalid. "--NAME" or "--NAME=VALUE" is a long
/// option: NAME must be one of the space-separated \a long_options and takes
/// no value. Any other "-..." is a group of short options, each byte one of
/// \a short_options. Options are case-sensitive.
/// Returns "" when all pass, else the text of the first error:
/// "Invalid option at position N: \"NAME\"" or
/// "Option at position N does not allow an argument: NAME" (N from 1).
std::string CheckOptions(const std::vector<std::string>& args,
                         std::string_view short_options,
                         std::string_view long_options);

/// True when some argument, examined from the last to the first, names the
/// option: of an argument of two bytes or more beginning with "-" the "-"
/// is dropped, and of "--" both dashes and everything from the first "=";
/// what remains must equal \a short_name or \a long_name; an empty name
/// names nothing, so an option without a short form passes "". So "-hh"
/// does not name "h", while "--h" would.
bool HasOption(const std::vector<std::string>& args,
               std::string_view short_name, std::string_view long_name);

}  // namespace app::base

#endif  // APP_BASE_OPTIONS_H_
