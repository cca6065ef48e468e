// tests/e2e/wildcard_test.cc: patterns typed in Command Prompt. The program
// expands them itself, to the visible files whose whole names match, in
// order; a quoted pattern, one that matches nothing and one with a wildcard
// in its folder part stay as written. Natively the shell expands them, and
// a pattern that reaches the program is a name like any other.
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/e2e/harness.h"

namespace e2e {
namespace {

const char kInstruction[] =
    "uruchom program z plikiem *.roz w parametrze lub przeciagnij plik *.roz "
    "na ikone programu\r\n";

std::string Reading(const std::string& input) {
  return "wczytywanie pliku roz: " + input + "\r\n";
}

std::string Converted(const std::string& input, const std::string& output) {
  return Reading(input) + "zapisywanie pliku srj: " + output + "\r\n";
}

// The lines of an argument that names no file to read.
std::string NotOpened(const std::string& input, const std::string& why) {
  return Reading(input) + "Exception at 00000000: EFOpenError:\nUnable to " +
         "open file \"" + input + "\": " + why + ".\r\n";
}

// The files of the pattern rows: three timetables whose names differ in
// case, a folder and a hidden file that match too, one in a subfolder, two
// in a folder with a space, a name that looks like an option, and a folder
// of one timetable whose line 3 is a train line too short.
const char* const kInputs[] = {
    "a.roz",       "B.ROZ",         "c.roz",        "h.roz",
    "sub/e.roz",   "my dir/m.roz",  "my dir/n.roz", "opcje/-x.roz",
    "opcje/y.roz", "jeden/zly.roz",
};

class WildcardTest : public E2eTest {
 protected:
  void SetUp() override {
    E2eTest::SetUp();
    for (const char* folder : {"d.roz", "sub", "my dir", "opcje", "jeden"}) {
      MakeDirs(folder);
    }
    for (const std::string input : kInputs) {
      WriteFile(input, input == "jeden/zly.roz"
                           ? Data("short_train_on_line_3.roz")
                           : Data("utf8_header_three_trains.roz"));
    }
    if (UnderWine()) {
      const RunResult r = RunBatch("attrib +h h.roz");
      ASSERT_EQ(0, r.exit_code) << r.out;
    }
  }

  // Runs the program with the command line \a arguments as typed in
  // Command Prompt in \a folder.
  RunResult RunTyped(const std::string& arguments,
                     const std::string& folder = "",
                     const RunOptions& options = RunOptions()) {
    return RunBatch("\"" + WindowsPath(Program()) + "\" " + arguments, folder,
                    options);
  }

  // Every file under dir(), folders and inputs included, as paths relative
  // to it, sorted.
  std::vector<std::string> Tree(const std::string& folder = "") const {
    std::vector<std::string> paths;
    for (const std::string& name : List(folder.empty() ? "." : folder)) {
      const std::string path = folder.empty() ? name : folder + "/" + name;
      paths.push_back(path);
      struct stat st;
      if (stat(Path(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        for (const std::string& inner : Tree(path))
          paths.push_back(inner);
      }
    }
    std::sort(paths.begin(), paths.end());
    return paths;
  }

  // Checks that the run made exactly \a outputs, each the conversion of
  // its timetable, then removes them.
  void ExpectOutputsAndReset(const std::vector<std::string>& before,
                             const std::vector<std::string>& outputs) {
    std::vector<std::string> want = before;
    for (const std::string& output : outputs) {
      want.push_back(output);
      EXPECT_EQ(Data("utf8_header_three_trains.srj"), ReadFile(output))
          << output;
    }
    std::sort(want.begin(), want.end());
    EXPECT_EQ(want, Tree());
    for (const std::string& output : outputs)
      unlink(Path(output).c_str());
  }
};

TEST_F(WildcardTest, CommandPromptExpandsNothingTheProgramExpands) {
  if (!UnderWine())
    GTEST_SKIP() << "Command Prompt runs under wine only";
  const std::string kABC = Converted("a.roz", "a.srj") +
                           Converted("B.ROZ", "B.srj") +
                           Converted("c.roz", "c.srj") + "wykonano\r\n";
  const std::vector<std::string> kABCOutputs = {"a.srj", "B.srj", "c.srj"};
  const std::string kInvalidName = "Invalid name";
  const struct {
    const char* typed;
    const char* folder;  // where it is typed; "" for dir()
    std::string out;
    int exit_code;
    std::vector<std::string> outputs;
  } kCases[] = {
      // Not the folder d.roz, not the hidden h.roz.
      {"*.roz", "", kABC, 0, kABCOutputs},
      {"?.roz", "", kABC, 0, kABCOutputs},
      {"Z:*.roz", "",
       Converted("Z:a.roz", "Z:a.srj") + Converted("Z:B.ROZ", "Z:B.srj") +
           Converted("Z:c.roz", "Z:c.srj") + "wykonano\r\n",
       0, kABCOutputs},
      {"sub\\*.roz",
       "",
       Converted("sub\\e.roz", "sub\\e.srj") + "wykonano\r\n",
       0,
       {"sub/e.srj"}},
      {"sub/?.roz",
       "",
       Converted("sub/e.roz", "sub/e.srj") + "wykonano\r\n",
       0,
       {"sub/e.srj"}},
      {"\"my dir\"\\*.roz",
       "",
       Converted("my dir\\m.roz", "my dir\\m.srj") +
           Converted("my dir\\n.roz", "my dir\\n.srj") + "wykonano\r\n",
       0,
       {"my dir/m.srj", "my dir/n.srj"}},
      // A name that begins with "-" is no option.
      {"*.roz",
       "opcje",
       Converted(".\\-x.roz", ".\\-x.srj") + Converted("y.roz", "y.srj") +
           "wykonano\r\n",
       0,
       {"opcje/-x.srj", "opcje/y.srj"}},
      // One match takes the path of one file: no summary line.
      {"*.roz",
       "jeden",
       Reading("zly.roz") +
           "Exception at 00000000: EStringListError:\nList index (46) out of "
           "bounds.\r\nInput line 3.\r\n",
       1,
       {}},
      // Kept as written: a wildcard in the folder part, a quoted pattern, a
      // pattern that matches nothing.
      {"s*\\e.roz", "", kInstruction, 1, {}},
      {"s*\\e.roz a.roz",
       "",
       NotOpened("s*\\e.roz", kInvalidName) + Converted("a.roz", "a.srj") +
           "przekonwertowano 1 z 2 plikow\r\n",
       1,
       {"a.srj"}},
      {"\"*.roz\"", "", kInstruction, 1, {}},
      {"\"*.roz\" a.roz",
       "",
       NotOpened("*.roz", kInvalidName) + Converted("a.roz", "a.srj") +
           "przekonwertowano 1 z 2 plikow\r\n",
       1,
       {"a.srj"}},
      {"q*.roz", "", kInstruction, 1, {}},
      {"q*.roz a.roz",
       "",
       NotOpened("q*.roz", kInvalidName) + Converted("a.roz", "a.srj") +
           "przekonwertowano 1 z 2 plikow\r\n",
       1,
       {"a.srj"}},
  };
  const std::vector<std::string> before = Tree();
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(c.folder) + "> " + c.typed);
    const RunResult r = RunTyped(c.typed, c.folder);
    EXPECT_EQ(c.out, r.out);
    EXPECT_EQ("", r.err);
    EXPECT_EQ(c.exit_code, r.exit_code);
    ExpectOutputsAndReset(before, c.outputs);
  }
}

// Matches in the order Explorer shows them by name, for a Polish user:
// letters in the Polish alphabet, case ignored, numbers as numbers. wine
// takes the user's language from the locale it starts in; where glibc has
// no pl_PL.UTF-8 of its own, tools/test_windows.sh makes one in
// MIRTALON_E2E_LOCPATH.
TEST_F(WildcardTest, MatchesInTheOrderExplorerShows) {
  if (!UnderWine())
    GTEST_SKIP() << "Windows expands patterns";
  // "Łódź.roz" and "Mława.roz", in UTF-8.
  const std::string lodz =
      "\xC5\x81\xC3\xB3"
      "d\xC5\xBA";
  const std::string mlawa =
      "M\xC5\x82"
      "awa";
  MakeDirs("kolejnosc");
  // Created out of order, so that the folder's own order shows nothing.
  for (const std::string& stem :
       std::vector<std::string>{"post10", mlawa, "post2", lodz, "Lublin"}) {
    WriteFile("kolejnosc/" + stem + ".roz",
              Data("utf8_header_three_trains.roz"));
  }
  RunOptions polish;
  polish.prefix = {"env", "LANG=pl_PL.UTF-8", "LC_ALL=pl_PL.UTF-8"};
  if (const char* locales = getenv("MIRTALON_E2E_LOCPATH")) {
    polish.prefix.push_back(std::string("LOCPATH=") + locales);
  }
  std::string want;
  for (const std::string& stem :
       std::vector<std::string>{"Lublin", lodz, mlawa, "post2", "post10"}) {
    want += Converted(stem + ".roz", stem + ".srj");
  }
  // The system's own text in the user's language shows that wine took it.
  want += NotOpened("brak.roz", "Nie znaleziono pliku") +
          "przekonwertowano 5 z 6 plikow\r\n";
  const RunResult r = RunTyped("*.roz brak.roz", "kolejnosc", polish);
  EXPECT_EQ(want, r.out);
  EXPECT_EQ(1, r.exit_code);
}

// The shell has expanded what it would: what is left is a name.
TEST_F(WildcardTest, NativelyAPatternIsAName) {
  if (UnderWine())
    GTEST_SKIP() << "Windows expands patterns";
  const std::vector<std::string> before = Tree();
  EXPECT_EQ(kInstruction, Run({"*.roz"}).out);
  const RunResult r = Run({"*.roz", "a.roz"});
  EXPECT_EQ(NotOpened("*.roz", "No such file or directory") +
                Converted("a.roz", "a.srj") +
                "przekonwertowano 1 z 2 plikow\r\n",
            r.out);
  EXPECT_EQ(1, r.exit_code);
  ExpectOutputsAndReset(before, {"a.srj"});
}

}  // namespace
}  // namespace e2e
