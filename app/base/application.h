// app/base/application.h: the console application base: the run loop,
// the error report and the process exit code.
#ifndef APP_BASE_APPLICATION_H_
#define APP_BASE_APPLICATION_H_

#include <exception>
#include <string>
#include <string_view>
#include <vector>

namespace app::base {

/// A console application: a derived class does its work in DoRun and ends
/// every path of it with Terminate.
class TCustomApplication {
 public:
  /// \a exe_name is the full path of the program file, kept whole; \a params
  /// the arguments after the program name.
  TCustomApplication(std::string exe_name, std::vector<std::string> params);
  virtual ~TCustomApplication() = default;

  TCustomApplication(const TCustomApplication&) = delete;
  TCustomApplication& operator=(const TCustomApplication&) = delete;

  /// Calls DoRun, and HandleException for an error escaping it, until
  /// Terminated is set; Terminated is not tested before the first call.
  /// An error raised by HandleException (the report could not be written)
  /// escapes Run.
  void Run();

  /// The work of one run.
  virtual void DoRun() = 0;

  /// Shows \a error, then, when StopOnException is set, calls
  /// Terminate(ExceptionExitCode()).
  virtual void HandleException(const std::exception& error);

  /// Writes the error report of \a error to standard output, whole, with
  /// CR LF, followed by "Input line N." and CR LF when the error knows its
  /// input line. Throws AppError kInOutError when it cannot be written.
  virtual void ShowException(const std::exception& error);

  /// Terminate(ExitCode()).
  virtual void Terminate();
  /// Sets Terminated and the process exit code.
  virtual void Terminate(int code);

  bool Terminated() const { return terminated_; }
  int ExitCode() const { return exit_code_; }

  bool StopOnException() const { return stop_on_exception_; }
  void SetStopOnException(bool value) { stop_on_exception_ = value; }
  int ExceptionExitCode() const { return exception_exit_code_; }
  void SetExceptionExitCode(int code) { exception_exit_code_ = code; }

  /// Full path of the program file, whole.
  const std::string& ExeName() const { return exe_name_; }
  /// Number of arguments after the program name.
  int ParamCount() const;
  /// Argument \a index counted from 1, whole; ExeName for 0; "" beyond
  /// ParamCount.
  const std::string& ParamStr(int index) const;

  /// The option check over the arguments (see app/base/options.h).
  std::string CheckOptions(std::string_view short_options,
                           std::string_view long_options) const;
  /// The help test over the arguments (see app/base/options.h).
  bool HasOption(std::string_view short_name, std::string_view long_name) const;

 private:
  std::string exe_name_;
  std::vector<std::string> params_;
  bool terminated_ = false;
  bool stop_on_exception_ = false;
  int exception_exit_code_ = 0;
  int exit_code_ = 0;
};

/// Runs \a application and returns the process exit code; when even the
/// error report cannot be written, writes the last-resort notice to
/// standard error and returns 217.
int RunToExitCode(TCustomApplication& application);

/// Exit code when the error report itself could not be written.
inline constexpr int kUnhandledExitCode = 217;

}  // namespace app::base

#endif  // APP_BASE_APPLICATION_H_
