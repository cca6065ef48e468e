// app/mirtalon.h: the converter's application object.
#ifndef APP_MIRTALON_H_
#define APP_MIRTALON_H_

#include <string>
#include <vector>

#include "app/base/application.h"

namespace app {

/// Exit codes of the run.
inline constexpr int kExitDone = 0;         // converted, help or version shown
inline constexpr int kExitFailed = 1;       // error report, or no usable file
inline constexpr int kExitOptionError = 2;  // the option check failed

/// The converter: one run turns the ROZ file named by the first argument
/// into the SRJ file beside it.
class TMirtalon : public base::TCustomApplication {
 public:
  /// Stops on the first error, which ends the run with kExitFailed.
  TMirtalon(std::string exe_name, std::vector<std::string> params);

  /// Checks the options, shows help or the version ("mirtalon X.Y.Z"; help
  /// wins when both are asked for), or converts the first argument; ends
  /// every path in Terminate.
  void DoRun() override;

  /// Writes "Usage: ", ExeName, " -h" as one console line.
  virtual void WriteHelp();
};

}  // namespace app

#endif  // APP_MIRTALON_H_
