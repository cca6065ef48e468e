// tests/e2e/several_files_test.cc: runs given several timetables at once,
// as when a user drops the files of a whole line onto the program's icon:
// each file is converted or reported on its own, and the run ends with a
// summary, one wait for Enter and an exit code that says whether all went.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "tests/e2e/harness.h"

namespace e2e {
namespace {

const char kOldOutput[] = "old output\r\n";

std::string Reading(const std::string& input) {
  return "wczytywanie pliku roz: " + input + "\r\n";
}

// The lines of a file converted: "STEM.roz" into "STEM.srj".
std::string Converted(const std::string& stem) {
  return Reading(stem + ".roz") + "zapisywanie pliku srj: " + stem + ".srj\r\n";
}

// The report of an error whose message does not end with ".".
std::string Report(const std::string& kind, const std::string& message) {
  return "Exception at 00000000: " + kind + ":\n" + message + ".\r\n";
}

// The lines of an argument that names no file to read, \a why being the
// system's text for it.
std::string NotOpened(const std::string& input, const std::string& why) {
  return Reading(input) +
         Report("EFOpenError", "Unable to open file \"" + input + "\": " + why);
}

std::string Join(const std::vector<std::string>& args) {
  std::string text;
  for (const std::string& arg : args)
    text += "[" + arg + "]";
  return text;
}

// Line 3 of zly.roz is a train line too short.
std::string ShortTrainLine() {
  return Reading("zly.roz") +
         Report("EStringListError", "List index (46) out of bounds") +
         "Input line 3.\r\n";
}

// Two good timetables, a.roz and b.roz; zly.roz, whose line 3 is a train
// line too short, with an old output that must survive; a directory and a
// link to nothing.
class SeveralFilesTest : public E2eTest {
 protected:
  void SetUp() override {
    E2eTest::SetUp();
    WriteFile("a.roz", Data("utf8_header_three_trains.roz"));
    WriteFile("b.roz", Data("cp1250_two_headers.roz"));
    WriteFile("zly.roz", Data("short_train_on_line_3.roz"));
    WriteFile("zly.srj", kOldOutput);
    MakeDirs("katalog");
    ASSERT_EQ(0, symlink("missing.roz", Path("dangling.roz").c_str()));
    inputs_ = List();
  }

  // Checks that the directory holds the inputs and exactly \a outputs, each
  // with the bytes it must have, then puts the inputs back as they were.
  void ExpectOutputsAndReset(const std::vector<std::string>& outputs) {
    static const std::map<std::string, std::string> kContents = {
        {"a.srj", Data("utf8_header_three_trains.srj")},
        {"b.srj", Data("cp1250_two_headers.srj")},
        {"zly.srj", kOldOutput},
    };
    std::vector<std::string> want = inputs_;
    for (const std::string& output : outputs) {
      if (output != "zly.srj")
        want.push_back(output);
      EXPECT_EQ(kContents.at(output), ReadFile(output)) << output;
    }
    std::sort(want.begin(), want.end());
    EXPECT_EQ(want, List());
    unlink(Path("a.srj").c_str());
    unlink(Path("b.srj").c_str());
    WriteFile("zly.srj", kOldOutput);
  }

 private:
  std::vector<std::string> inputs_;
};

TEST_F(SeveralFilesTest, EachFileOnItsOwn) {
  const std::string help = Run({"-h"}).out;
  const std::string missing =
      SystemText("No such file or directory", "File not found");
  const struct {
    std::vector<std::string> args;
    std::string out;
    int exit_code;
    std::vector<std::string> outputs;  // zly.srj is always there
  } kCases[] = {
      {{"a.roz", "b.roz"},
       Converted("a") + Converted("b") + "wykonano\r\n",
       0,
       {"a.srj", "b.srj", "zly.srj"}},
      {{"a.roz", "zly.roz", "b.roz"},
       Converted("a") + ShortTrainLine() + Converted("b") +
           "przekonwertowano 2 z 3 plikow\r\n",
       1,
       {"a.srj", "b.srj", "zly.srj"}},
      // A pattern that matches nothing is a name like any other.
      {{"a.roz", "", "katalog", "missing.roz", "dangling.roz", "q*.roz",
        "b.roz"},
       Converted("a") +
           NotOpened(
               "", SystemText("No such file or directory", "Path not found")) +
           NotOpened("katalog", SystemText("Is a directory", "Access denied")) +
           NotOpened("missing.roz", missing) +
           NotOpened("dangling.roz", missing) +
           NotOpened("q*.roz",
                     SystemText("No such file or directory", "Invalid name")) +
           Converted("b") + "przekonwertowano 2 z 7 plikow\r\n",
       1,
       {"a.srj", "b.srj", "zly.srj"}},
      {{"a.roz", "a.roz"},
       Converted("a") + Converted("a") + "wykonano\r\n",
       0,
       {"a.srj", "zly.srj"}},
      // A group of short options passes the check and asks for no help: a
      // file name like any other.
      {{"-hh", "a.roz"},
       NotOpened("-hh", missing) + Converted("a") +
           "przekonwertowano 1 z 2 plikow\r\n",
       1,
       {"a.srj", "zly.srj"}},
      {{"a.roz", "b.roz", "-x"},
       Report("Exception", "Invalid option at position 3: \"x\""),
       2,
       {"zly.srj"}},
      {{"a.roz", "-h", "b.roz"}, help, 0, {"zly.srj"}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(Join(c.args));
    const RunResult r = Run(c.args);
    EXPECT_EQ(c.out, r.out);
    EXPECT_EQ("", r.err);
    EXPECT_EQ(c.exit_code, r.exit_code);
    ExpectOutputsAndReset(c.outputs);
  }
}

// The lines of an argument whose output this run has saved from another
// file: refused after its saving line, \a exists being the system's text
// for a file that exists.
std::string Refused(const std::string& input, const std::string& output,
                    const std::string& exists) {
  return Reading(input) + "zapisywanie pliku srj: " + output + "\r\n" +
         Report("EFCreateError",
                "Unable to create file \"" + output + "\": " + exists);
}

// A run saves one output from one input file only: an argument whose
// output the run has saved already from another file is refused, and the
// first output stays. A file named twice, in any way, is saved twice; a
// conversion error is reported as ever.
TEST_F(SeveralFilesTest, OneOutputPerRun) {
  const std::string exists = "File exists";  // wine's text too
  WriteFile("plan.roz", Data("utf8_header_three_trains.roz"));
  WriteFile("plan", Data("cp1250_two_headers.roz"));
  WriteFile("zly", Data("cp1250_two_headers.roz"));
  const struct {
    std::vector<std::string> args;
    std::string out;
    int exit_code;
    std::map<std::string, std::string> outputs;  // name: its data file
  } kCases[] = {
      {{"plan.roz", "plan"},
       Converted("plan") + Refused("plan", "plan.srj", exists) +
           "przekonwertowano 1 z 2 plikow\r\n",
       1,
       {{"plan.srj", "utf8_header_three_trains.srj"}}},
      {{"plan.roz", "plan.roz"},
       Converted("plan") + Converted("plan") + "wykonano\r\n",
       0,
       {{"plan.srj", "utf8_header_three_trains.srj"}}},
      {{"plan.roz", "./plan.roz"},
       Converted("plan") + Converted("./plan") + "wykonano\r\n",
       0,
       {{"plan.srj", "utf8_header_three_trains.srj"}}},
      {{"plan.roz", "plan", "plan.roz", "plan"},
       Converted("plan") + Refused("plan", "plan.srj", exists) +
           Converted("plan") + Refused("plan", "plan.srj", exists) +
           "przekonwertowano 2 z 4 plikow\r\n",
       1,
       {{"plan.srj", "utf8_header_three_trains.srj"}}},
      {{"plan", "plan.roz", "zly", "zly.roz"},
       Reading("plan") + "zapisywanie pliku srj: plan.srj\r\n" +
           Refused("plan.roz", "plan.srj", exists) + Reading("zly") +
           "zapisywanie pliku srj: zly.srj\r\n" + ShortTrainLine() +
           "przekonwertowano 2 z 4 plikow\r\n",
       1,
       {{"plan.srj", "cp1250_two_headers.srj"},
        {"zly.srj", "cp1250_two_headers.srj"}}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(Join(c.args));
    const RunResult r = Run(c.args);
    EXPECT_EQ(c.out, r.out);
    EXPECT_EQ(c.exit_code, r.exit_code);
    for (const auto& [output, data] : c.outputs)
      EXPECT_EQ(Data(data), ReadFile(output)) << output;
    EXPECT_EQ(std::vector<std::string>(
                  {"a.roz", "b.roz", "dangling.roz", "katalog", "plan",
                   "plan.roz", "plan.srj", "zly", "zly.roz", "zly.srj"}),
              List());
    unlink(Path("plan.srj").c_str());
    WriteFile("zly.srj", kOldOutput);
  }
}

// Links: an output that leads to one the run has saved from another file
// is refused, and the link stays; a link to an input is that input.
TEST_F(SeveralFilesTest, OneOutputPerRunThroughLinks) {
  const std::string exists = "File exists";  // wine's text too
  ASSERT_EQ(0, symlink("a.srj", Path("b.srj").c_str()));
  RunResult r = Run({"a.roz", "b.roz"});
  EXPECT_EQ(Converted("a") + Refused("b.roz", "b.srj", exists) +
                "przekonwertowano 1 z 2 plikow\r\n",
            r.out);
  EXPECT_EQ(1, r.exit_code);
  EXPECT_EQ(Data("utf8_header_three_trains.srj"), ReadFile("a.srj"));
  if (UnderWine())
    return;  // wine shows the program a link as its target
  EXPECT_EQ(Data("utf8_header_three_trains.srj"), ReadFile("b.srj"));
  char target[16] = {};
  EXPECT_EQ(5, readlink(Path("b.srj").c_str(), target, sizeof target - 1));
  EXPECT_STREQ("a.srj", target);

  MakeDirs("kopia");
  ASSERT_EQ(0, symlink("../a.roz", Path("kopia/a.roz").c_str()));
  ASSERT_EQ(0, symlink("../a.srj", Path("kopia/a.srj").c_str()));
  r = Run({"a.roz", "kopia/a.roz"});
  EXPECT_EQ(Converted("a") + Converted("kopia/a") + "wykonano\r\n", r.out);
  EXPECT_EQ(0, r.exit_code);
  EXPECT_EQ(Data("utf8_header_three_trains.srj"), ReadFile("kopia/a.srj"));
  EXPECT_EQ((std::vector<std::string>{"a.roz", "a.srj"}), List("kopia"));
}

TEST_F(SeveralFilesTest, UnwritableDirectoryFailsOnlyItsFile) {
  RunOptions options;
  if (!BindFileModes(&options))
    GTEST_SKIP() << "file modes bind only a user other than root";
  MakeDirs("ro");
  MakeDirs("rw");
  WriteFile("ro/a.roz", Data("utf8_header_three_trains.roz"));
  WriteFile("ro/a.srj", kOldOutput);
  WriteFile("rw/b.roz", Data("cp1250_two_headers.roz"));
  ASSERT_EQ(0, chmod(Path("ro").c_str(), 0555));
  ASSERT_EQ(0, chmod(Path("rw").c_str(), 0777));
  const RunResult r = Run({"ro/a.roz", "rw/b.roz"}, options);
  EXPECT_EQ(Converted("ro/a") +
                Report("EFCreateError",
                       "Unable to create file \"ro/a.srj\": "
                       "Permission denied") +
                Converted("rw/b") + "przekonwertowano 1 z 2 plikow\r\n",
            r.out);
  EXPECT_EQ(1, r.exit_code);
  EXPECT_EQ(kOldOutput, ReadFile("ro/a.srj"));
  EXPECT_EQ((std::vector<std::string>{"a.roz", "a.srj"}), List("ro"));
  EXPECT_EQ(Data("cp1250_two_headers.srj"), ReadFile("rw/b.srj"));
}

// A console that cannot be written ends the whole run at its first line.
TEST_F(SeveralFilesTest, UnusableStandardOutputEndsTheRun) {
  RunOptions options;
  options.out = Stdout::kDevFull;
  const RunResult r = Run({"a.roz", "b.roz"}, options);
  EXPECT_EQ(217, r.exit_code);
  EXPECT_EQ(0u, r.err.rfind("An unhandled exception occurred at $00000000:", 0))
      << r.err;
  ExpectOutputsAndReset({"zly.srj"});
}

// The reports stay on screen until Enter, however many files failed, and
// one line is all the wait reads.
TEST_F(SeveralFilesTest, WaitsForEnterAfterTheSummary) {
  RunOptions options;
  options.input = "\nnot read\n";
  options.keep_input_open = true;
  options.hold_input_until = "przekonwertowano 1 z 2 plikow\r\n";
  options.timeout_ms = 20000;
  const RunResult r = Run({"a.roz", "zly.roz"}, options);
  EXPECT_EQ(
      Converted("a") + ShortTrainLine() + "przekonwertowano 1 z 2 plikow\r\n",
      r.out);
  EXPECT_EQ(1, r.exit_code);
  ExpectOutputsAndReset({"a.srj", "zly.srj"});
}

}  // namespace
}  // namespace e2e
