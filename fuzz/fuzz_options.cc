// fuzz_options: arbitrary argument lists through the option check and the
// help test. The input is split at NUL bytes into arguments; the same bytes
// also go through the Windows command line split. The outcomes are checked
// against a plain statement of which arguments are valid.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "app/base/command_line.h"
#include "app/base/options.h"

namespace {

[[noreturn]] void Fail(const char* what, std::string_view detail) {
  std::fprintf(stderr, "fuzz_options: %s\n%.*s\n", what,
               static_cast<int>(detail.size() > 2000 ? 2000 : detail.size()),
               detail.data());
  std::abort();
}

// With the program's options "h", "help" and "version": a non-option,
// "--help", "--version", or "-" followed by one or more "h".
bool Passes(std::string_view arg) {
  if (arg.empty() || arg[0] != '-')
    return true;
  if (arg == "--help" || arg == "--version")
    return true;
  if (arg.size() < 2 || arg[1] == '-')
    return false;
  return arg.find_first_not_of('h', 1) == std::string_view::npos;
}

// Position N (from 1) named by an error text, 0 when there is none.
size_t ErrorPosition(std::string_view message) {
  static constexpr std::string_view kPrefixes[] = {
      "Invalid option at position ",
      "Option at position ",
  };
  for (const std::string_view prefix : kPrefixes) {
    if (message.substr(0, prefix.size()) != prefix)
      continue;
    size_t position = 0;
    for (size_t i = prefix.size(); i < message.size(); ++i) {
      const char c = message[i];
      if (c < '0' || c > '9')
        break;
      position = position * 10 + static_cast<size_t>(c - '0');
      if (position > 1000000)
        return 0;
    }
    return position;
  }
  return 0;
}

void Check(const std::vector<std::string>& args) {
  const std::string message =
      app::base::CheckOptions(args, "h", "help version");
  if (message != app::base::CheckOptions(args, "h", "help version")) {
    Fail("option check differs on the same arguments", message);
  }
  if (message.empty()) {
    bool wants_help = false;
    bool wants_version = false;
    for (const std::string& arg : args) {
      if (!Passes(arg))
        Fail("invalid argument passed the check", arg);
      wants_help = wants_help || arg == "-h" || arg == "--help";
      wants_version = wants_version || arg == "--version";
    }
    if (app::base::HasOption(args, "h", "help") != wants_help) {
      Fail("help test disagrees", wants_help ? "help expected" : "no help");
    }
    if (app::base::HasOption(args, "", "version") != wants_version) {
      Fail("version test disagrees",
           wants_version ? "version expected" : "no version");
    }
    return;
  }
  const size_t position = ErrorPosition(message);
  if (position < 1 || position > args.size()) {
    Fail("error text names no argument", message);
  }
  for (size_t i = 0; i + 1 < position; ++i) {
    if (!Passes(args[i]))
      Fail("error reported past an invalid one", message);
  }
  if (Passes(args[position - 1]))
    Fail("valid argument reported", message);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> args;
  size_t start = 0;
  while (start <= bytes.size() && !bytes.empty()) {
    const size_t end = std::min(bytes.find('\0', start), bytes.size());
    args.emplace_back(bytes.substr(start, end - start));
    start = end + 1;
  }
  Check(args);

  std::vector<std::string> items = app::base::SplitCommandLine(bytes);
  if (!items.empty())
    items.erase(items.begin());
  Check(items);
  return 0;
}
