// tests/e2e/shell_test.cc: every path of a run of the program as a user
// meets it: options, help, no usable file, conversion done and failed, and
// a console that cannot be written.
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "app/version.h"
#include "tests/e2e/harness.h"

namespace e2e {
namespace {

// Compared with the whole of standard output, so each byte counts. The text ends with one CR LF,
// and the two literals join into a single line.
const char kInstruction[] =
    "uruchom program z plikiem *.roz w parametrze lub przeciagnij plik *.roz "
    "na ikone programu\r\n";
// What an empty input converts to: a header line and an empty line, 23 + 2 + 2 = 27 bytes.
// WriteErrorKeepsExistingOutput depends on this being longer than its file size limit of 10.
const char kEmptyDocument[] = "wersja mrj 1 utf8 tab 0\r\n\r\n";
// Only the start of the notice is fixed here. The tests compare it as a prefix and print the rest
// when that fails.
const char kNoticeStart[] = "An unhandled exception occurred at $00000000:";

// The report of an error whose message does not end with ".".
std::string Report(const std::string& kind, const std::string& message) {
  // The closing "." is added here, so callers pass the message without it. The break after the
  // kind is a bare line feed, while the report ends with CR LF: Report("Exception", "m") gives
  // "Exception at 00000000: Exception:", LF, "m.", CR LF.
  return "Exception at 00000000: " + kind + ":\n" + message + ".\r\n";
}

// The whole output of a run that converts one file. It includes the closing "wykonano", which a
// run prints once at its end, so results of this function cannot be chained for several files.
std::string Done(const std::string& input, const std::string& output) {
  return "wczytywanie pliku roz: " + input +
         "\r\nzapisywanie pliku srj: " + output + "\r\nwykonano\r\n";
}

// Labels a case in failure messages. The brackets keep an empty argument visible: {"", "x"} gives
// "[][x]", while no arguments at all give an empty text.
std::string Join(const std::vector<std::string>& args) {
  std::string text;
  for (const std::string& arg : args)
    text += "[" + arg + "]";
  return text;
}

// Each test starts with an empty plan.roz, which is a valid input, and a directory katalog. Tests
// that compare a full listing must count both in.
class ShellTest : public E2eTest {
 protected:
  // The program's full path as the program shows it: under wine the root
  // of the file system is drive Z: and the separator a backslash.
  static std::string ProgramAsItSeesItself() {
    if (!UnderWine())
      return Program();
    // For example "/tmp/prog" becomes "Z:\tmp\prog": the drive goes in front, then the loop swaps
    // each separator in place.
    std::string path = "Z:" + Program();
    for (char& c : path) {
      if (c == '/')
        c = '\\';
    }
    return path;
  }

  void SetUp() override {
    // This override replaces the base set-up, so it has to call it, and does so before it makes
    // any files.
    E2eTest::SetUp();
    WriteFile("plan.roz", "");
    MakeDirs("katalog");
  }
};

TEST_F(ShellTest, NoUsableFileShowsInstruction) {
  // The name exists in the directory but leads to nothing. It is made before the listing below is
  // taken, so it belongs to the expected state.
  ASSERT_EQ(0, symlink("missing.roz", Path("dangling.roz").c_str()));
  // Each case has at most one argument. That matters: with two or more, a name that cannot be
  // opened gets a report of its own instead of the instruction, as the second half of this test
  // shows.
  static const std::vector<std::string> kCases[] = {
      {},  // no argument
      {""},    {"katalog"}, {"missing.roz"}, {"dangling.roz"},
      {"-hh"},  // passes the option check, requests no help: a file name
      {"/h"},
  };
  const std::vector<std::string> before = List();
  for (const auto& args : kCases) {
    SCOPED_TRACE(Join(args));
    const RunResult r = Run(args);
    EXPECT_EQ(kInstruction, r.out);
    EXPECT_EQ("", r.err);
    EXPECT_EQ(1, r.exit_code);
    // The listing is the same after each run, so a refused name such as missing.roz leaves no
    // output file behind.
    EXPECT_EQ(before, List());
  }
  // With a second argument each one is a file: the one that is no file is
  // reported, and the other is converted all the same.
  static const struct {
    std::string first;
    std::string why;
  } kTwo[] = {
      {"katalog", SystemText("Is a directory", "Access denied")},
      {"", SystemText("No such file or directory", "Path not found")},
  };
  for (const auto& c : kTwo) {
    SCOPED_TRACE(c.first);
    const RunResult r = Run({c.first, "plan.roz"});
    // The reading line comes before the attempt to open, so it is printed for the bad name too.
    // The summary counts converted files against arguments, here 1 of 2, and one failure is enough
    // for exit code 1.
    EXPECT_EQ("wczytywanie pliku roz: " + c.first + "\r\n" +
                  Report("EFOpenError",
                         "Unable to open file \"" + c.first + "\": " + c.why) +
                  "wczytywanie pliku roz: plan.roz\r\n"
                  "zapisywanie pliku srj: plan.srj\r\n"
                  "przekonwertowano 1 z 2 plikow\r\n",
              r.out);
    EXPECT_EQ(1, r.exit_code);
    EXPECT_EQ(kEmptyDocument, ReadFile("plan.srj"));
    // Removed so that the next case has to create the file itself; a leftover would satisfy the
    // content check above.
    ASSERT_EQ(0, unlink(Path("plan.srj").c_str()));
  }
}

TEST_F(ShellTest, OptionErrors) {
  static const struct {
    std::vector<std::string> args;
    // The position counts arguments from 1, not letters: in "-hx" the h is accepted and the x is
    // reported, still at position 1. Only the first error is reported, and an error in a later
    // argument beats an earlier request for help, as {"-h", "-x"} shows.
    const char* message;
  } kCases[] = {
      {{"-x"}, "Invalid option at position 1: \"x\""},
      {{"-hx"}, "Invalid option at position 1: \"x\""},
      {{"-H"}, "Invalid option at position 1: \"H\""},
      {{"--HELP"}, "Invalid option at position 1: \"HELP\""},
      {{"--help=1"}, "Option at position 1 does not allow an argument: help"},
      {{"--help="}, "Option at position 1 does not allow an argument: help"},
      {{"--"}, "Invalid option at position 1: \"\""},
      {{"-"}, "Invalid option at position 1: \"-\""},
      {{"plan.roz", "-y"}, "Invalid option at position 2: \"y\""},
      {{"-x", "-y"}, "Invalid option at position 1: \"x\""},
      {{"-h", "-x"}, "Invalid option at position 2: \"x\""},
      {{"-h=1"}, "Invalid option at position 1: \"=\""},
      {{"--foo=1"}, "Invalid option at position 1: \"foo\""},
      {{"--version=1"},
       "Option at position 1 does not allow an argument: version"},
      {{"-V"}, "Invalid option at position 1: \"V\""},
      {{"-hV"}, "Invalid option at position 1: \"V\""},
      {{"--VERSION"}, "Invalid option at position 1: \"VERSION\""},
      {{"--version", "-x"}, "Invalid option at position 2: \"x\""},
  };
  const std::vector<std::string> before = List();
  for (const auto& c : kCases) {
    SCOPED_TRACE(Join(c.args));
    const RunResult r = Run(c.args);
    EXPECT_EQ(Report("Exception", c.message), r.out);
    EXPECT_EQ("", r.err);
    // Code 2 sets a bad command line apart from code 1, which stands for no usable file or a
    // failed conversion.
    EXPECT_EQ(2, r.exit_code);
    // Holds for {"plan.roz", "-y"} too: the options are checked before any file is converted.
    EXPECT_EQ(before, List());
  }
}

TEST_F(ShellTest, HelpShowsUsageWithWholeProgramPath) {
  static const std::vector<std::string> kCases[] = {
      {"-h"},
      {"--help"},
      {"plan.roz", "-h"},
      {"-h", "plan.roz"},
      {"plan.roz", "--help", "x"},
      {"--version", "-h"},  // help wins
      {"--help", "--version"},
  };
  for (const auto& args : kCases) {
    SCOPED_TRACE(Join(args));
    const RunResult r = Run(args);
    EXPECT_EQ("Usage: " + ProgramAsItSeesItself() + " -h\r\n", r.out);
    EXPECT_EQ("", r.err);
    EXPECT_EQ(0, r.exit_code);
    // Several cases name plan.roz, which would convert; a request for help anywhere on the line
    // prevents that.
    EXPECT_FALSE(Exists("plan.srj"));
  }
}

TEST_F(ShellTest, VersionShownWithoutWaiting) {
  static const std::vector<std::string> kCases[] = {
      {"--version"},
      {"plan.roz", "--version"},
      {"--version", "plan.roz"},
      {"--version", "--version"},
  };
  RunOptions options;
  // No input arrives and the stream stays open, so a program that waited for Enter would hang
  // until the 20 second limit. Ending normally proves that it does not wait.
  options.input = "";
  options.keep_input_open = true;  // a wait would time out
  options.timeout_ms = 20000;
  const std::vector<std::string> before = List();
  for (const auto& args : kCases) {
    SCOPED_TRACE(Join(args));
    const RunResult r = Run(args, options);
    // The version macro must be a string literal, since it is joined to its neighbours at compile
    // time.
    EXPECT_EQ("mirtalon " MIRTALON_VERSION "\r\n", r.out);
    EXPECT_EQ("", r.err);
    EXPECT_EQ(0, r.exit_code);
    EXPECT_EQ(before, List());
  }
}

TEST_F(ShellTest, ConversionDone) {
  WriteFile("Stary.ROZ", "");
  WriteFile("notatki.txt", "");
  // A .roz ending in either case is replaced by .srj. Another ending is kept and .srj is added
  // after it, so notatki.txt becomes notatki.txt.srj.
  static const struct {
    std::string input;
    std::string output;
  } kCases[] = {
      {"plan.roz", "plan.srj"},
      {"Stary.ROZ", "Stary.srj"},
      {"notatki.txt", "notatki.txt.srj"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.input);
    const RunResult r = Run({c.input});
    EXPECT_EQ(Done(c.input, c.output), r.out);
    EXPECT_EQ("", r.err);
    EXPECT_EQ(0, r.exit_code);
    EXPECT_EQ(kEmptyDocument, ReadFile(c.output));
  }
  // All three in one run: each is converted, and "wykonano" ends the run.
  const RunResult r = Run({"plan.roz", "Stary.ROZ", "notatki.txt"});
  // The outputs of the single runs above still exist, so this run also replaces them.
  EXPECT_EQ(
      "wczytywanie pliku roz: plan.roz\r\nzapisywanie pliku srj: plan.srj\r\n"
      "wczytywanie pliku roz: Stary.ROZ\r\nzapisywanie pliku srj: Stary.srj\r\n"
      "wczytywanie pliku roz: notatki.txt\r\n"
      "zapisywanie pliku srj: notatki.txt.srj\r\nwykonano\r\n",
      r.out);
  EXPECT_EQ(0, r.exit_code);
  // Stary comes before katalog because capitals sort before small letters in byte order.
  EXPECT_EQ((std::vector<std::string>{"Stary.ROZ", "Stary.srj", "katalog",
                                      "notatki.txt", "notatki.txt.srj",
                                      "plan.roz", "plan.srj"}),
            List());
}

TEST_F(ShellTest, ConversionReplacesExistingOutput) {
  // Far longer than the 27 bytes that replace it, so any old bytes left after the new text would
  // fail the content check.
  WriteFile("plan.srj", std::string(5000, 'x'));
  const RunResult r = Run({"plan.roz"});
  EXPECT_EQ(Done("plan.roz", "plan.srj"), r.out);
  EXPECT_EQ(0, r.exit_code);
  EXPECT_EQ(kEmptyDocument, ReadFile("plan.srj"));
  // An exact listing, so a temporary file left beside the output would fail here.
  EXPECT_EQ((std::vector<std::string>{"katalog", "plan.roz", "plan.srj"}),
            List());
}

TEST_F(ShellTest, PathOver255BytesShownWhole) {
  // Three names of 100 bytes and two separators make 302 bytes. The path passes 255 while each
  // single name stays below that figure, the usual limit for one name.
  const std::string part(100, 'd');
  const std::string dirs = part + "/" + part + "/" + part;
  MakeDirs(dirs);
  const std::string input = dirs + "/plan.roz";
  WriteFile(input, "");
  const RunResult r = Run({input});
  EXPECT_EQ(Done(input, dirs + "/plan.srj"), r.out);
  EXPECT_EQ(0, r.exit_code);
  EXPECT_EQ(kEmptyDocument, ReadFile(dirs + "/plan.srj"));

  // The same file by its full path: the output name must keep the directory as it was given.
  const std::string absolute = dir() + "/" + input;
  const RunResult a = Run({absolute});
  EXPECT_EQ(Done(absolute, dir() + "/" + dirs + "/plan.srj"), a.out);
  EXPECT_EQ(0, a.exit_code);
}

TEST_F(ShellTest, WaitReadsOneLine) {
  RunOptions options;
  // The first line feed is the Enter that ends the wait; the second line is there to stay unread.
  options.input = "\nnot read\n";
  options.keep_input_open = true;  // a wait for more would time out
  options.timeout_ms = 20000;
  const RunResult done = Run({"plan.roz"}, options);
  EXPECT_EQ(Done("plan.roz", "plan.srj"), done.out);
  EXPECT_EQ(0, done.exit_code);
  // The run that shows only the instruction waits in the same way, and must also be content with
  // one line.
  const RunResult none = Run({}, options);
  EXPECT_EQ(kInstruction, none.out);
  EXPECT_EQ(1, none.exit_code);
  // A last line without a line feed: the end of the input ends the wait.
  options.input = "no line feed";
  // Now the input does end, and with no line feed in it, only that end can release the wait.
  options.keep_input_open = false;
  EXPECT_EQ(0, Run({"plan.roz"}, options).exit_code);
}

TEST_F(ShellTest, FailedReadOfStandardInputIsReported) {
  RunOptions options;
  options.input_path = dir();  // reading a directory fails with EISDIR
  const RunResult r = Run({}, options);
  // Windows has no such error: under wine the read fails as an invalid
  // function, which the runtime calls an invalid argument.
  EXPECT_EQ(
      std::string(kInstruction) +
          Report("EInOutError",
                 UnderWine() ? "Unable to read from standard input: Invalid "
                               "argument"
                             : "Unable to read from standard input: Is a "
                               "directory"),
      r.out);
  EXPECT_EQ(1, r.exit_code);
}

TEST_F(ShellTest, ConversionErrorKeepsExistingOutput) {
  WriteFile("plan.roz", "\r\ninfo a b\r\n");
  WriteFile("plan.srj", "old output\r\n");
  const RunResult r = Run({"plan.roz"});
  // There is no saving line: the conversion fails before saving begins, which is why the old
  // output survives.
  EXPECT_EQ("wczytywanie pliku roz: plan.roz\r\n" +
                Report("EStringListError", "List index (3) out of bounds") +
                "Input line 2.\r\n",
            r.out);
  EXPECT_EQ("", r.err);
  EXPECT_EQ(1, r.exit_code);
  EXPECT_EQ("old output\r\n", ReadFile("plan.srj"));
}

TEST_F(ShellTest, UnreadableInput) {
  RunOptions options;
  if (!BindFileModes(&options))
    GTEST_SKIP() << "file modes bind only a user other than root";
  WriteFile("plan.srj", "old output\r\n");
  ASSERT_EQ(0, chmod(Path("plan.roz").c_str(), 0));
  const RunResult r = Run({"plan.roz"}, options);
  // Unlike a single missing name, which brings up the instruction, a file that exists but may not
  // be read gets an error report.
  EXPECT_EQ("wczytywanie pliku roz: plan.roz\r\n" +
                Report("EFOpenError",
                       "Unable to open file \"plan.roz\": Permission denied"),
            r.out);
  EXPECT_EQ(1, r.exit_code);
  EXPECT_EQ("old output\r\n", ReadFile("plan.srj"));
}

TEST_F(ShellTest, OutputCannotBeCreated) {
  MakeDirs("plan.srj");  // the rename over a directory fails, for root too
  const RunResult r = Run({"plan.roz"});
  // Under wine the system's text is left out of the comparison: the output is cut just after the
  // quote that closes the file name, and the final "." and CR LF are put back.
  EXPECT_EQ(
      "wczytywanie pliku roz: plan.roz\r\n"
      "zapisywanie pliku srj: plan.srj\r\n" +
          Report("EFCreateError", UnderWine()
                                      ? "Unable to create file \"plan.srj\""
                                      : "Unable to create file \"plan.srj\": "
                                        "Is a directory"),
      UnderWine() ? r.out.substr(0, r.out.find("\": ") + 1) + ".\r\n" : r.out);
  EXPECT_EQ(1, r.exit_code);
  // Nothing was placed inside the directory that bears the output's name.
  EXPECT_EQ(std::vector<std::string>{}, List("plan.srj"));
  EXPECT_EQ((std::vector<std::string>{"katalog", "plan.roz", "plan.srj"}),
            List());
}

TEST_F(ShellTest, ReadOnlyDirectoryKeepsExistingOutput) {
  RunOptions options;
  if (!BindFileModes(&options))
    GTEST_SKIP() << "file modes bind only a user other than root";
  MakeDirs("ro");
  WriteFile("ro/plan.roz", "");
  WriteFile("ro/plan.srj", "old output\r\n");
  // Mode 0555 lets the program enter the directory and read plan.roz but create nothing in it, so
  // the failure comes only at saving.
  ASSERT_EQ(0, chmod(Path("ro").c_str(), 0555));
  const RunResult r = Run({"ro/plan.roz"}, options);
  EXPECT_EQ(
      "wczytywanie pliku roz: ro/plan.roz\r\n"
      "zapisywanie pliku srj: ro/plan.srj\r\n" +
          Report("EFCreateError",
                 "Unable to create file \"ro/plan.srj\": "
                 "Permission denied"),
      r.out);
  EXPECT_EQ(1, r.exit_code);
  EXPECT_EQ("old output\r\n", ReadFile("ro/plan.srj"));
  EXPECT_EQ((std::vector<std::string>{"plan.roz", "plan.srj"}), List("ro"));
}

TEST_F(ShellTest, WriteErrorKeepsExistingOutput) {
  WriteFile("plan.srj", "old output\r\n");
  RunOptions options;
  // The write therefore fails partway, after the output has been started.
  options.file_size_limit = 10;  // the document is 27 bytes
  const RunResult r = Run({"plan.roz"}, options);
  EXPECT_EQ(
      "wczytywanie pliku roz: plan.roz\r\n"
      "zapisywanie pliku srj: plan.srj\r\n" +
          Report("EWriteError", "Stream write error"),
      r.out);
  EXPECT_EQ(1, r.exit_code);
  EXPECT_EQ("old output\r\n", ReadFile("plan.srj"));
  // Nor does the part already written remain under another name.
  EXPECT_EQ((std::vector<std::string>{"katalog", "plan.roz", "plan.srj"}),
            List());
}

// Standard output on a full device or closed: the report cannot be written
// either, so the notice goes to standard error and the exit code is 217.
TEST_F(ShellTest, UnusableStandardOutput) {
  // One case for each kind of text a run may print first: instruction, option error, help and
  // conversion.
  static const std::vector<std::string> kCases[] = {
      {},
      {"-x"},
      {"-h"},
      {"plan.roz"},
  };
  for (Stdout out : {Stdout::kDevFull, Stdout::kClosed}) {
    for (const auto& args : kCases) {
      SCOPED_TRACE(Join(args) +
                   (out == Stdout::kDevFull ? " /dev/full" : " closed"));
      RunOptions options;
      options.out = out;
      const RunResult r = Run(args, options);
      EXPECT_EQ(217, r.exit_code);
      // Searching backwards from position 0 can match only at the very start, so a result of 0
      // means that the notice opens the text.
      EXPECT_EQ(0u, r.err.rfind(kNoticeStart, 0)) << r.err;
      EXPECT_EQ("\r\n", r.err.substr(r.err.size() - 2));
      // Matters for the plan.roz case: the run ends before its output is saved.
      EXPECT_FALSE(Exists("plan.srj"));
    }
  }
}

}  // namespace
}  // namespace e2e
