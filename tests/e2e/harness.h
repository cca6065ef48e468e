// tests/e2e/harness.h: runs the built program as a user would, in a fresh
// temporary directory per test, and captures what it prints.
#ifndef TESTS_E2E_HARNESS_H_
#define TESTS_E2E_HARNESS_H_

#include <gtest/gtest.h>
#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace e2e {

/// What one run of the program gave: its standard output and standard error
/// as bytes, and its exit code (128 + signal number when a signal ended it).
struct RunResult {
  std::string out;
  std::string err;
  int exit_code;
};

/// Where the program's standard output goes.
enum class Stdout {
  kCapture,  // a pipe read into RunResult::out
  kDevFull,  // /dev/full: every write fails with "no space left"
  kClosed,   // descriptor 1 closed
};

/// How to start one run.
struct RunOptions {
  Stdout out = Stdout::kCapture;
  /// Bytes fed to standard input, then end of input. When absent,
  /// descriptor 0 is closed (not /dev/null; under wine it is /dev/null).
  std::optional<std::string> input;
  /// Start the program as user nobody (setpriv), so that file modes bind.
  /// Only possible when the tests run as root; see CanRunAsNobody().
  bool as_nobody = false;
  /// When set, the program runs as this user and group id, without
  /// supplementary groups: the child switches before it starts the program,
  /// so no account is needed. Only possible when the tests run as root.
  std::optional<unsigned> as_user;
  /// With \a as_user, the group id the program runs with in place of the
  /// user's own id.
  std::optional<unsigned> as_group;
  /// Words put before the program, such as a tracer and its options.
  std::vector<std::string> prefix;
  /// When not empty, standard input is this file (opened for reading; a
  /// directory makes every read fail). Takes the place of \a input.
  std::string input_path;
  /// When not negative, the largest file the program may write, in bytes
  /// (RLIMIT_FSIZE; SIGXFSZ ignored, so a longer write fails).
  long long file_size_limit = -1;
  /// Keep standard input open (after \a input) until the program ends, so
  /// a program that reads past what it needs would wait and time out.
  bool keep_input_open = false;
  /// When not empty, \a input is held back until standard output holds
  /// this text, and the program must still be running a moment after it:
  /// a program that ends without waiting for its input fails the test.
  std::string hold_input_until;
  /// A run that takes longer fails the test and is killed.
  int timeout_ms = 120000;
  /// Signals the program starts with ignored, as nohup leaves SIGHUP.
  std::vector<int> ignored_signals;
  /// Called about every 10 ms while the program runs, with its process id
  /// and what it has written to standard output so far.
  std::function<void(pid_t pid, const std::string& out)> while_running;
};

/// A fresh temporary directory per test, removed after it.
class E2eTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  /// Absolute path of the test's directory.
  const std::string& dir() const { return dir_; }

  /// dir() + "/" + \a name.
  std::string Path(const std::string& name) const;

  /// Writes \a bytes to \a name (relative to dir()); creates no directories.
  void WriteFile(const std::string& name, std::string_view bytes);
  /// Bytes of \a name (relative to dir()); fails the test when unreadable.
  std::string ReadFile(const std::string& name) const;
  /// True when \a name (relative to dir()) exists, of any type (lstat).
  bool Exists(const std::string& name) const;
  /// Makes directory \a name (relative to dir()) and any missing parents.
  void MakeDirs(const std::string& name);
  /// Names of the entries of directory \a name (relative to dir()), sorted,
  /// without "." and "..".
  std::vector<std::string> List(const std::string& name = ".") const;

  /// Runs Program() (or MIRTALON_E2E_RUNNER Program()) with \a args, in
  /// dir(), standard input closed, output and error captured.
  RunResult Run(const std::vector<std::string>& args) const;
  RunResult Run(const std::vector<std::string>& args,
                const RunOptions& options) const;

  /// Under wine: runs \a line as Command Prompt runs it from a batch file
  /// (`cmd /c run.bat`), in dir() or its subfolder \a folder, so that a
  /// program the line starts gets the line exactly as written. The batch
  /// file is removed after the run. \a options as for Run.
  RunResult RunBatch(const std::string& line, const std::string& folder = "",
                     const RunOptions& options = RunOptions());
  /// \a path in the form the program sees under wine: drive Z: for the root
  /// of the file system, and backslashes.
  static std::string WindowsPath(std::string path);

  /// Bytes of tests/data/NAME.
  static std::string Data(const std::string& name);
  /// Bytes of examples/NAME.
  static std::string Example(const std::string& name);
  /// The program under test (MIRTALON_E2E_PROGRAM), absolute.
  static std::string Program();
  /// True when a runner (wine) starts the program: Windows rules apply.
  static bool UnderWine();
  /// The system's text for an error as the program shows it: \a posix
  /// natively, \a windows under wine.
  static std::string SystemText(const std::string& posix,
                                const std::string& windows);
  /// True when the tests run as root and setpriv can drop to nobody.
  static bool CanRunAsNobody();
  /// Sets \a options so that the program runs as a user whom file modes
  /// bind: nobody when the tests run as root. False when there is no such
  /// user (under wine, or as root without setpriv).
  static bool BindFileModes(RunOptions* options);

 private:
  /// Runs MIRTALON_E2E_RUNNER (if set) and \a words in \a cwd.
  RunResult RunWords(const std::vector<std::string>& words,
                     const std::string& cwd, const RunOptions& options) const;

  std::string dir_;
};

/// The lines the program prints before it converts \a input and before it
/// saves \a output.
inline std::string Started(const std::string& input,
                           const std::string& output) {
  return "wczytywanie pliku roz: " + input +
         "\r\nzapisywanie pliku srj: " + output + "\r\n";
}

/// The report of an output \a output that could not be created, with the
/// system's \a text.
inline std::string CreateError(const std::string& output,
                               const std::string& text) {
  return "Exception at 00000000: EFCreateError:\nUnable to create file \"" +
         output + "\": " + text + ".\r\n";
}

}  // namespace e2e

#endif  // TESTS_E2E_HARNESS_H_
