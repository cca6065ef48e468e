// app/mirtalon.cc: the process entry and the run of the converter.
#include "app/mirtalon.h"

#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "app/base/console.h"
#include "app/base/platform.h"
#include "app/version.h"
#include "common/error.h"
#include "convert/converter.h"
#include "files/input/file_identity.h"
#include "files/input/folder.h"
#include "files/input/input_file.h"
#include "files/save/atomic_file.h"
#include "roz/line_reader.h"
#include "srj/document.h"

namespace app {

TMirtalon::TMirtalon(std::string exe_name, std::vector<std::string> params)
    : TCustomApplication(std::move(exe_name), std::move(params)) {
  SetStopOnException(true);
  SetExceptionExitCode(kExitFailed);
}

void TMirtalon::WriteHelp() { base::WriteLine("Usage: " + ExeName() + " -h"); }

namespace {

// The output of \a saved that \a path, a file of \a folder, leads to, if
// any. Throws the create error when it was saved from a file other than
// \a input: a run does not put two timetables into one output, one after
// the other.
SavedOutput* FindSaved(const files::Folder& folder, const std::string& path,
                       const std::optional<files::FileIdentity>& input,
                       std::vector<SavedOutput>& saved) {
  const std::optional<files::FileIdentity> output = folder.Identify(path);
  if (!output) {
    return nullptr;
  }
  for (SavedOutput& earlier : saved) {
    if (earlier.output == *output) {
      if (!input || earlier.input != *input) {
        files::ThrowExistsError(path);
      }
      return &earlier;
    }
  }
  return nullptr;
}

// Converts the ROZ file FNAME, a file of \a folder, into the SRJ file beside
// it, from the reading line to the save, and adds the output to \a saved.
// Throws kOpenError when FNAME names no file to read, the create error when
// its output is one \a saved holds from another input, and whatever the
// conversion raises. The folder is reached once: the input is read from it
// and the output saved in it, however the path changes during the run.
void ConvertFile(std::string FNAME, const files::Folder& folder,
                 std::vector<SavedOutput>& saved) {
  base::WriteLine("wczytywanie pliku roz: " + FNAME);
  // A run with one argument has tested it before; then this test passes.
  files::FileError why;
  if (!folder.HasFile(FNAME, &why)) {
    common::ThrowOpenError(FNAME, why.text);
  }
  const std::optional<files::FileIdentity> input = folder.Identify(FNAME);
  {
    // The input is opened here and read a piece at a time while its lines
    // are converted.
    auto input_file = std::make_unique<files::InputFile>(folder, FNAME);
    // The output is read by nobody who could not read the input.
    const std::optional<files::FileRights> rights = input_file->Rights();
    roz::LineReader SL(std::move(input_file));
    // The document streams into a temporary file beside the output as the
    // lines are converted. It takes the output's place only after the
    // saving line; a failed run removes it and leaves the output as it
    // was. A failure to create or write it is raised at that point too.
    std::string output_path = srj::OutputName(FNAME);
    files::AtomicFile output(output_path, folder);
    if (rights)
      output.LimitReadersTo(*rights);
    convert::Converter converter;
    converter.document().StreamTo(&output);
    converter.ConvertLines(SL);
    SL.Close();
    FNAME = std::move(output_path);
    base::WriteLine("zapisywanie pliku srj: " + FNAME);
    SavedOutput* const same = FindSaved(folder, FNAME, input, saved);
    converter.document().Flush();
    // Saved again from the same input, the output is a new file: its old
    // identity may go to another file.
    auto remember = [&] {
      if (const auto written = folder.Identify(FNAME)) {
        if (same != nullptr) {
          same->output = *written;
        } else {
          saved.push_back({input, *written});
        }
      }
    };
    try {
      output.Commit();
    } catch (...) {
      // An output in place counts as saved, although its folder could not
      // be flushed after and the file counts as not converted.
      if (output.InPlace())
        remember();
      throw;
    }
    remember();
  }
}

// A failure of the console itself ends the whole run, whatever file was
// being converted.
bool IsConsoleError(const std::exception& error) {
  const auto* app_error = dynamic_cast<const common::AppError*>(&error);
  return app_error != nullptr && app_error->kind() == common::kInOutError;
}

// A console window opened for this run alone closes as the run ends: keep
// an error report on screen until Enter.
void WaitInOwnWindow() {
  if (base::IsOwnConsoleWindow(base::ConsoleProcessCount()))
    base::WaitForEnter();
}

}  // namespace

void TMirtalon::DoRun() {
  const std::string ERRORMSG = CheckOptions("h", "help version");
  if (!ERRORMSG.empty()) {
    ShowException(common::AppError(common::kOptionError, ERRORMSG));
    WaitInOwnWindow();
    Terminate(kExitOptionError);
    return;
  }
  if (HasOption("h", "help")) {
    WriteHelp();
    Terminate();
    return;
  }
  if (HasOption("", "version")) {
    base::WriteLine("mirtalon " MIRTALON_VERSION);
    Terminate();
    return;
  }
  if (ParamCount() > 1) {
    ConvertEveryFile();
    return;
  }

  bool OK = false;
  const files::Folder folder(ParamStr(1));
  if (ParamCount() > 0 && !ParamStr(1).empty() &&
      folder.HasFile(ParamStr(1), nullptr)) {
    if (!ConvertReporting(ParamStr(1), &folder)) {
      WaitInOwnWindow();
      Terminate(kExitFailed);
      return;
    }
    OK = true;
    base::WriteLine("wykonano");
    base::WaitForEnter();
  }
  if (!OK) {
    base::WriteLine(
        "uruchom program z plikiem *.roz w parametrze lub przeciagnij plik "
        "*.roz na ikone programu");
    base::WaitForEnter();
    Terminate(kExitFailed);
    return;
  }
  Terminate();
}

bool TMirtalon::ConvertReporting(const std::string& FNAME,
                                 const files::Folder* folder) {
  try {
    if (folder != nullptr) {
      ConvertFile(FNAME, *folder, saved_);
    } else {
      ConvertFile(FNAME, files::Folder(FNAME), saved_);
    }
  } catch (const std::exception& error) {
    if (IsConsoleError(error))
      throw;
    ShowException(error);
    return false;
  }
  return true;
}

void TMirtalon::ConvertEveryFile() {
  int converted = 0;
  for (int i = 1; i <= ParamCount(); ++i) {
    if (ConvertReporting(ParamStr(i)))
      ++converted;
  }
  if (converted == ParamCount()) {
    base::WriteLine("wykonano");
  } else {
    base::WriteLine("przekonwertowano " + std::to_string(converted) + " z " +
                    std::to_string(ParamCount()) + " plikow");
  }
  // The window stays open so that the reports of every file can be read.
  base::WaitForEnter();
  Terminate(converted == ParamCount() ? kExitDone : kExitFailed);
}

namespace {

int Main(int argc, char** argv) {
  base::PrepareConsole();
  base::RemoveTemporaryFilesOnInterrupt();
  auto Application = std::make_unique<TMirtalon>(
      base::ExecutablePath(argc > 0 ? argv[0] : nullptr),
      base::CommandLineArguments(argc, argv));
  const int code = base::RunToExitCode(*Application);
  Application.reset();
  return code;
}

}  // namespace
}  // namespace app

#ifdef _WIN32
// The Windows build takes its arguments and program path from the wide
// command line (app/base/platform_win.cc), not from argv. The runtime's own
// wildcard expansion of argv stays off, whatever the toolchain's default:
// the program expands patterns itself.
extern "C" {
int _dowildcard = 0;
}
int wmain(int, wchar_t**) { return app::Main(0, nullptr); }
#else
int main(int argc, char** argv) { return app::Main(argc, argv); }
#endif
