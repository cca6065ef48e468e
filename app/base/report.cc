// app/base/report.cc
#include "app/base/report.h"

namespace app::base {

// Builds the error texts as strings and leaves the writing to the caller.
std::string ComposeReport(std::string_view kind, std::string_view message) {
  std::string text = "Exception at ";
  text += kCodeLocation;
  text += ": ";
  text += kind;
  text += ":\n";
  text += message;
  // The prefix keeps text from being empty, so back() is valid; an empty message leaves LF last
  // and still gets the dot.
  if (text.back() != '.')
    text += '.';
  return text;
}

std::string InputLineNote(int64_t line) {
  return "Input line " + std::to_string(line) + ".";
}

std::string UnhandledNotice(std::string_view kind, std::string_view message) {
  std::string text = "An unhandled exception occurred at $";
  text += kCodeLocation;
  text += ":\r\n";
  text += kind;
  text += ": ";
  text += message;
  text += "\r\n";
  return text;
}

}  // namespace app::base
