// common/report.cc
#include "common/report.h"

#include <new>

#include "common/error.h"

namespace common {

// Sorts an exception into kind, message and input line, and words such parts as user-facing texts;
// the returned views may borrow the exception's own text, so they must not outlive it.
ErrorParts PartsOf(const std::exception& error) {
  if (const auto* app_error = dynamic_cast<const AppError*>(&error)) {
    return {app_error->kind(), app_error->what(), app_error->input_line()};
  }
  // The wording of bad_alloc's what() varies by standard library, hence fixed text.
  if (dynamic_cast<const std::bad_alloc*>(&error) != nullptr) {
    return {"EOutOfMemory", "Out of memory", 0};
  }
  return {kOptionError, error.what(), 0};
}

std::string ComposeReport(std::string_view kind, std::string_view message) {
  std::string text = "Exception at ";
  text += kCodeLocation;
  text += ": ";
  text += kind;
  text += ":\n";
  text += message;
  // The prefix keeps back() defined for an empty message, whose last line becomes ".".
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
  // Unlike ComposeReport, adds no full stop.
  text += "\r\n";
  return text;
}

}  // namespace common
