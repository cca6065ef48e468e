// files/system_error.h: the system's error codes as the file code hands them
// on (errno on POSIX, GetLastError's codes on Windows), their texts, and the
// errors of the input and the output that carry them.
#ifndef FILES_SYSTEM_ERROR_H_
#define FILES_SYSTEM_ERROR_H_

#include <cstdint>
#include <string>

namespace files {

/// An error code of the system, 0 for none.
using SystemError = int64_t;

/// The code by which the system says it does not offer what was asked
/// (EOPNOTSUPP, ERROR_NOT_SUPPORTED).
extern const SystemError kNotSupported;
/// The code of a step given up because the run is being interrupted
/// (ECANCELED, ERROR_CANCELLED).
extern const SystemError kCanceled;
/// The code of a name that is taken (EEXIST, ERROR_FILE_EXISTS).
extern const SystemError kFileExists;

/// The system's text for \a error, without a final period or line break.
std::string SystemErrorText(SystemError error);

/// Throws common::kOpenError "Unable to open file \"PATH\": TEXT".
[[noreturn]] void ThrowOpenError(const std::string& path, SystemError error);

/// Throws common::kCreateError "Unable to create file \"PATH\": TEXT".
[[noreturn]] void ThrowCreateError(const std::string& path, SystemError error);

}  // namespace files

#endif  // FILES_SYSTEM_ERROR_H_
