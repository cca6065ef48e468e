// files/system_error_posix.cc: errno values and their texts.
#include <cerrno>
#include <cstring>
#include <string>

#include "common/error.h"
#include "files/system_error.h"

namespace files {

// SystemError holds an errno value here, and both throwing functions turn it into text before they
// pass it on with the path.
const SystemError kNotSupported = EOPNOTSUPP;
const SystemError kCanceled = ECANCELED;
const SystemError kFileExists = EEXIST;

std::string SystemErrorText(SystemError error) {
  // A later strerror call may overwrite its buffer; the returned string is a copy.
  return std::strerror(static_cast<int>(error));
}

void ThrowOpenError(const std::string& path, SystemError error) {
  common::ThrowOpenError(path, SystemErrorText(error));
}

void ThrowCreateError(const std::string& path, SystemError error) {
  common::ThrowCreateError(path, SystemErrorText(error));
}

}  // namespace files
