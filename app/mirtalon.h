// app/mirtalon.h: the converter's application object.
#ifndef APP_MIRTALON_H_
#define APP_MIRTALON_H_

#include <optional>
#include <string>
#include <vector>

#include "app/base/application.h"
#include "files/input/file_identity.h"
#include "files/input/folder.h"

namespace app {

/// Exit codes of the run.
inline constexpr int kExitDone = 0;    // every file converted, help or version
inline constexpr int kExitFailed = 1;  // a file not converted, or none usable
inline constexpr int kExitOptionError = 2;  // the option check failed

/// An output this run has saved, and the input file it was saved from.
struct SavedOutput {
  std::optional<files::FileIdentity> input;
  files::FileIdentity output;
};

/// The converter: one run turns each ROZ file named on the command line into
/// the SRJ file beside it.
class TMirtalon : public base::TCustomApplication {
 public:
  /// Stops on the first error that escapes the run (a console failure),
  /// which ends it with kExitFailed.
  TMirtalon(std::string exe_name, std::vector<std::string> params);

  /// Checks the options and shows help or the version ("mirtalon X.Y.Z";
  /// help wins when both are asked for), or else converts: with one
  /// argument that file, shown the instruction line when it is no usable
  /// file; with several every one of them (ConvertEveryFile). Ends every
  /// path in Terminate.
  void DoRun() override;

  /// Writes "Usage: ", ExeName, " -h" as one console line.
  virtual void WriteHelp();

 private:
  /// Converts the file \a FNAME, writing its reading and saving lines: a
  /// file of \a folder when given (its folder reached already), else of its
  /// folder reached now. On a failure of that file writes its report and
  /// returns false; a failure of the console escapes. An output this run
  /// has saved from another input file is not saved again: the create
  /// error with the system's text for a file that exists.
  bool ConvertReporting(const std::string& FNAME,
                        const files::Folder* folder = nullptr);

  /// Converts every argument in order, each on its own; then writes
  /// "wykonano", or how many of them were converted, waits for Enter and
  /// ends with kExitDone only when every one was converted.
  void ConvertEveryFile();

  std::vector<SavedOutput> saved_;
};

}  // namespace app

#endif  // APP_MIRTALON_H_
