// app/base/application.cc
#include "app/base/application.h"

#include <utility>

#include "app/base/console.h"
#include "app/base/options.h"
#include "common/error.h"
#include "common/report.h"

namespace app::base {

using common::ErrorParts;
using common::PartsOf;

// Calls DoRun repeatedly until terminated_ is set, and turns exceptions that escape it into a
// console report. A normal return from DoRun does not end the loop, so some path must reach
// Terminate; a reported error ends it only when stop_on_exception_ is set. Terminate also stores
// exit_code_, which RunToExitCode reads once Run has returned. The argument queries read params_,
// which is filled at construction.
TCustomApplication::TCustomApplication(std::string exe_name,
                                       std::vector<std::string> params)
    : exe_name_(std::move(exe_name)), params_(std::move(params)) {}

void TCustomApplication::Run() {
  do {
    try {
      DoRun();
    } catch (const std::exception& error) {
      // The try above does not cover this handler, so an exception thrown here leaves the loop and
      // reaches the catch in RunToExitCode.
      HandleException(error);
    }
  } while (!terminated_);
}

void TCustomApplication::HandleException(const std::exception& error) {
  ShowException(error);
  // With the flag off, DoRun is called again after the report, unless terminated_ was already set.
  if (stop_on_exception_)
    Terminate(exception_exit_code_);
}

void TCustomApplication::ShowException(const std::exception& error) {
  const ErrorParts parts = PartsOf(error);
  WriteLine(common::ComposeReport(parts.kind, parts.message));
  if (parts.input_line > 0)
    WriteLine(common::InputLineNote(parts.input_line));
}

// Keeps the code set by an earlier call, or 0 if there was none.
void TCustomApplication::Terminate() { Terminate(exit_code_); }

void TCustomApplication::Terminate(int code) {
  terminated_ = true;
  exit_code_ = code;
}

int TCustomApplication::ParamCount() const {
  return static_cast<int>(params_.size());
}

const std::string& TCustomApplication::ParamStr(int index) const {
  static const std::string kEmpty;
  if (index == 0)
    return exe_name_;
  // With two parameters, index 2 reads params_[1] and index 3 gives the empty string, which is
  // static so that the returned reference stays valid.
  if (index < 0 || index > ParamCount())
    return kEmpty;
  return params_[static_cast<size_t>(index - 1)];
}

std::string TCustomApplication::CheckOptions(
    std::string_view short_options, std::string_view long_options) const {
  return base::CheckOptions(params_, short_options, long_options);
}

bool TCustomApplication::HasOption(std::string_view short_name,
                                   std::string_view long_name) const {
  return base::HasOption(params_, short_name, long_name);
}

int RunToExitCode(TCustomApplication& application) {
  try {
    application.Run();
  } catch (const std::exception& error) {
    const ErrorParts parts = PartsOf(error);
    WriteToStandardError(common::UnhandledNotice(parts.kind, parts.message));
    return kUnhandledExitCode;
  }
  return application.ExitCode();
}

}  // namespace app::base
