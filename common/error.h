// common/error.h: the one error type of the converter.
#ifndef COMMON_ERROR_H_
#define COMMON_ERROR_H_

#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>

namespace common {

/// Kind names of the errors the converter raises, as the report shows them.
inline constexpr const char kOptionError[] = "Exception";
inline constexpr const char kOpenError[] = "EFOpenError";
inline constexpr const char kListIndexError[] = "EStringListError";
inline constexpr const char kConvertError[] = "EConvertError";
inline constexpr const char kCreateError[] = "EFCreateError";
inline constexpr const char kWriteError[] = "EWriteError";
inline constexpr const char kReadError[] = "EReadError";
inline constexpr const char kInOutError[] = "EInOutError";

/// An error that ends the run: a kind name and a message. When it was raised
/// while an input line was converted, it also knows that line's number.
class AppError : public std::runtime_error {
 public:
  AppError(std::string kind, const std::string& message)
      : std::runtime_error(message), kind_(std::move(kind)) {}

  const std::string& kind() const { return kind_; }

  /// Number of the input line (from 1) being converted, 0 when none.
  int64_t input_line() const { return input_line_; }
  void set_input_line(int64_t line) { input_line_ = line; }

 private:
  std::string kind_;
  int64_t input_line_ = 0;
};

/// Throws the open error for \a path: "Unable to open file \"PATH\": " and
/// \a system_text, the system's text for why it cannot be read.
[[noreturn]] void ThrowOpenError(const std::string& path,
                                 const std::string& system_text);

/// Throws the create error for \a path: "Unable to create file \"PATH\": "
/// and \a system_text, the system's text for why it cannot be saved.
[[noreturn]] void ThrowCreateError(const std::string& path,
                                   const std::string& system_text);

/// Throws the write error, "Stream write error": the output could not be
/// written whole or flushed to the disk.
[[noreturn]] void ThrowWriteError();

/// Throws the read error, "Stream read error": the input could not be read
/// to its end.
[[noreturn]] void ThrowReadError();

/// The message of the list index error for \a index: "List index (N) out
/// of bounds".
std::string ListIndexMessage(int64_t index);

/// Throws the list index error for \a index (ListIndexMessage).
[[noreturn]] void ThrowListIndexError(int64_t index);

}  // namespace common

#endif  // COMMON_ERROR_H_
