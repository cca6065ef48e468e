// app/base/options.cc
#include "app/base/options.h"

namespace app::base {
namespace {

// Checks and looks up dash options in an argument list, keeping no state between calls.
// CheckOptions goes through the arguments in order and returns the first error, worded by the two
// message helpers, with IsLongOption searching the list of long names. HasOption does not depend
// on that check: it also finds a long option written with a value, which CheckOptions refuses.
std::string InvalidOption(size_t position, std::string_view name) {
  std::string text = "Invalid option at position ";
  text += std::to_string(position);
  text += ": \"";
  text += name;
  text += '"';
  return text;
}

std::string NoArgumentAllowed(size_t position, std::string_view name) {
  std::string text = "Option at position ";
  text += std::to_string(position);
  text += " does not allow an argument: ";
  text += name;
  return text;
}

bool IsLongOption(std::string_view long_options, std::string_view name) {
  while (!long_options.empty()) {
    size_t space = long_options.find(' ');
    std::string_view word = long_options.substr(0, space);
    // Empty words are skipped, so doubled spaces in the list name nothing and a bare "--" is
    // refused as invalid.
    if (!word.empty() && word == name)
      return true;
    // The last word must leave here: npos + 1 wraps to 0, so nothing would be removed and the loop
    // would never end.
    if (space == std::string_view::npos)
      break;
    long_options.remove_prefix(space + 1);
  }
  return false;
}

}  // namespace

std::string CheckOptions(const std::vector<std::string>& args,
                         std::string_view short_options,
                         std::string_view long_options) {
  for (size_t i = 0; i < args.size(); ++i) {
    std::string_view arg = args[i];
    const size_t position = i + 1;
    if (arg.empty() || arg[0] != '-')
      continue;
    if (arg == "-")
      return InvalidOption(position, arg);
    // Index 1 exists, since the empty argument and "-" were dealt with above.
    if (arg[1] == '-') {
      std::string_view rest = arg.substr(2);
      const size_t equals = rest.find('=');
      std::string_view name = rest.substr(0, equals);
      if (!IsLongOption(long_options, name)) {
        return InvalidOption(position, name);
      }
      if (equals != std::string_view::npos) {
        return NoArgumentAllowed(position, name);
      }
      continue;
    }
    for (size_t j = 1; j < arg.size(); ++j) {
      // With short options "h", a first argument "-hx" is reported by its bad byte alone: Invalid
      // option at position 1: "x".
      if (short_options.find(arg[j]) == std::string_view::npos) {
        return InvalidOption(position, arg.substr(j, 1));
      }
    }
  }
  return std::string();
}

bool HasOption(const std::vector<std::string>& args,
               std::string_view short_name, std::string_view long_name) {
  // The test comes before the decrement, so the unsigned index stops after 0 and an empty list is
  // skipped.
  for (size_t i = args.size(); i-- > 0;) {
    std::string_view arg = args[i];
    if (arg.size() < 2 || arg[0] != '-')
      continue;
    arg.remove_prefix(1);
    if (arg[0] == '-') {
      arg.remove_prefix(1);
      arg = arg.substr(0, arg.find('='));
    }
    if ((!short_name.empty() && arg == short_name) ||
        (!long_name.empty() && arg == long_name))
      return true;
  }
  return false;
}

}  // namespace app::base
