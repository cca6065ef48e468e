// tests/error_of.h: the error an action throws, as one comparable text.
#ifndef TESTS_ERROR_OF_H_
#define TESTS_ERROR_OF_H_

#include <string>

#include "common/error.h"

namespace tests {

/// "kind: message" of the AppError \a action throws, or "no error".
template <typename Action>
std::string ErrorOf(Action action) {
  try {
    action();
  } catch (const common::AppError& e) {
    return e.kind() + ": " + e.what();
  }
  return "no error";
}

}  // namespace tests

#endif  // TESTS_ERROR_OF_H_
