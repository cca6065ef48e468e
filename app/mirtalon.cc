// app/mirtalon.cc: the process entry and the run of the converter.
#include "app/mirtalon.h"

#include <memory>
#include <string>
#include <utility>

#include "app/base/console.h"
#include "app/base/platform.h"
#include "common/error.h"
#include "common/file_system.h"
#include "convert/converter.h"
#include "roz/line_reader.h"
#include "srj/document.h"

namespace app {

TMirtalon::TMirtalon(std::string exe_name, std::vector<std::string> params)
    : TCustomApplication(std::move(exe_name), std::move(params)) {
  SetStopOnException(true);
  SetExceptionExitCode(kExitFailed);
}

void TMirtalon::WriteHelp() { base::WriteLine("Usage: " + ExeName() + " -h"); }

void TMirtalon::DoRun() {
  const std::string ERRORMSG = CheckOptions("h", "help");
  if (!ERRORMSG.empty()) {
    ShowException(common::AppError(common::kOptionError, ERRORMSG));
    Terminate(kExitOptionError);
    return;
  }
  if (HasOption("h", "help")) {
    WriteHelp();
    Terminate();
    return;
  }

  bool OK = false;
  if (ParamCount() > 0 && !ParamStr(1).empty() &&
      common::FileExists(ParamStr(1))) {
    std::string FNAME = ParamStr(1);
    base::WriteLine("wczytywanie pliku roz: " + FNAME);
    {
      // The input is opened here and read a piece at a time while its lines
      // are converted.
      roz::LineReader SL(FNAME);
      // The document streams into a temporary file beside the output as the
      // lines are converted. It takes the output's place only after the
      // saving line; a failed run removes it and leaves the output as it
      // was. A failure to create or write it is raised at that point too.
      std::string output_path = srj::OutputName(FNAME);
      common::AtomicFile output(output_path);
      convert::Converter converter;
      converter.document().StreamTo(&output);
      converter.ConvertLines(SL);
      SL.Close();
      FNAME = std::move(output_path);
      base::WriteLine("zapisywanie pliku srj: " + FNAME);
      converter.document().Flush();
      output.Commit();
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
// command line (app/base/platform_win.cc), not from argv.
int wmain(int, wchar_t**) { return app::Main(0, nullptr); }
#else
int main(int argc, char** argv) { return app::Main(argc, argv); }
#endif
