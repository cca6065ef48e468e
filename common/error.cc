// common/error.cc
#include "common/error.h"

#include <string>

namespace common {

// Kind and message are both strings, so swapping them would still compile. The error leaves with
// input_line() 0 until a caller sets it.
void ThrowOpenError(const std::string& path, const std::string& system_text) {
  throw AppError(kOpenError,
                 "Unable to open file \"" + path + "\": " + system_text);
}

void ThrowCreateError(const std::string& path, const std::string& system_text) {
  throw AppError(kCreateError,
                 "Unable to create file \"" + path + "\": " + system_text);
}

void ThrowWriteError() { throw AppError(kWriteError, "Stream write error"); }

void ThrowReadError() { throw AppError(kReadError, "Stream read error"); }

// Builds the text without throwing. The index is signed: -1 gives "List index (-1) out of bounds".
std::string ListIndexMessage(int64_t index) {
  return "List index (" + std::to_string(index) + ") out of bounds";
}

void ThrowListIndexError(int64_t index) {
  throw AppError(kListIndexError, ListIndexMessage(index));
}

}  // namespace common
