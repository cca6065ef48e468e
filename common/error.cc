// common/error.cc
#include "common/error.h"

#include <string>

namespace common {

void ThrowListIndexError(int64_t index) {
  throw AppError(kListIndexError,
                 "List index (" + std::to_string(index) + ") out of bounds");
}

}  // namespace common
