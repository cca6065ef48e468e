// app/mirtalon.cc: the process entry and the run of the converter.
#include "app/mirtalon.h"

#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/base/console.h"
#include "app/base/platform.h"
#include "app/version.h"
#include "common/error.h"
#include "common/want.h"
#include "convert/file_run.h"
#include "files/input/file_identity.h"
#include "files/input/folder.h"
#include "files/input/input_file.h"
#include "files/save/atomic_file.h"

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

// The program's side of converting the ROZ file FNAME into the SRJ file
// beside it: the input's folder is reached once, the input is read from it
// and the output saved in it, however the path changes during the run.
// A folder reached already (by the run with one argument) is taken as it is.
class ProgramFile : public convert::FileHost {
 public:
  ProgramFile(const std::string& FNAME, const files::Folder* folder,
              std::vector<SavedOutput>& saved)
      : FNAME_(FNAME), folder_(folder), saved_(saved) {}

  void WriteLine(std::string_view line) override {
    base::WriteLine(std::string(line));
  }

  bool OpenInput() override {
    if (folder_ == nullptr) {
      own_folder_ = std::make_unique<files::Folder>(FNAME_);
      folder_ = own_folder_.get();
    }
    // A run with one argument has tested it before; then this test passes.
    files::FileError why;
    if (!folder_->HasFile(FNAME_, &why)) {
      common::ThrowOpenError(FNAME_, why.text);
    }
    input_id_ = folder_->Identify(FNAME_);
    input_ = std::make_unique<files::InputFile>(*folder_, FNAME_);
    return input_->Seek(0);
  }

  void CloseInput() override { input_.reset(); }

  // The document streams into a temporary file beside the output as the
  // lines are converted. It takes the output's place only after the saving
  // line; a failed run removes it and leaves the output as it was. A
  // failure to create or write it is raised at that point too.
  common::ByteSink& CreateOutput(const std::string& output_name) override {
    output_ = std::make_unique<files::AtomicFile>(output_name, *folder_);
    return *output_;
  }

  // FindSaved throws the create error itself, with the system's text.
  bool WrittenBefore(const std::string& output_name) override {
    output_name_ = output_name;
    same_ = FindSaved(*folder_, output_name, input_id_, saved_);
    return false;
  }
  std::string ExistsText() override { return std::string(); }

  void Commit() override {
    // Saved again from the same input, the output is a new file: its old
    // identity may go to another file.
    auto remember = [&] {
      if (const auto written = folder_->Identify(output_name_)) {
        if (same_ != nullptr) {
          same_->output = *written;
        } else {
          saved_.push_back({input_id_, *written});
        }
      }
    };
    try {
      output_->Commit();
    } catch (...) {
      // An output in place counts as saved, although its folder could not
      // be flushed after and the file counts as not converted.
      if (output_->InPlace())
        remember();
      throw;
    }
    remember();
  }

  files::InputFile& input() { return *input_; }

 private:
  const std::string& FNAME_;
  const files::Folder* folder_;
  std::unique_ptr<files::Folder> own_folder_;
  std::vector<SavedOutput>& saved_;
  std::optional<files::FileIdentity> input_id_;
  std::unique_ptr<files::InputFile> input_;
  std::unique_ptr<files::AtomicFile> output_;
  std::string output_name_;
  SavedOutput* same_ = nullptr;
};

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
  ProgramFile file(FNAME, folder, saved_);
  convert::FileRun run(file, FNAME);
  // The input is read a piece at a time, straight into the converter's
  // buffer, while its lines are converted.
  for (common::Want want = run.Start(); !want.done();) {
    size_t room = 0;
    char* const data = run.Buffer(&room);
    size_t size = 0;
    try {
      if (want.kind == common::Want::kRestart &&
          !file.input().Seek(want.offset)) {
        common::ThrowReadError();
      }
      size = file.input().Read(data, room);
    } catch (const std::exception& error) {
      run.Fail(error);
      return false;
    }
    want = size == 0 ? run.End() : run.Filled(size);
  }
  return run.converted();
}

void TMirtalon::ConvertEveryFile() {
  int converted = 0;
  for (int i = 1; i <= ParamCount(); ++i) {
    if (ConvertReporting(ParamStr(i)))
      ++converted;
  }
  base::WriteLine(convert::SummaryLine(converted, ParamCount()));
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
