// tests/e2e/paths_test.cc: a timetable dropped from a folder whose name and
// file name hold spaces and Polish letters, as users on Windows have them.
#include <string>
#include <vector>

#include "tests/e2e/harness.h"

namespace e2e {
namespace {

// "Rozkłady" and "Kraków Główny", in UTF-8.
const char kFolder[] =
    "Rozk\xC5\x82"
    "ady";
const char kStem[] = "Krak\xC3\xB3w G\xC5\x82\xC3\xB3wny";

std::string Done(const std::string& input, const std::string& output) {
  return "wczytywanie pliku roz: " + input +
         "\r\nzapisywanie pliku srj: " + output + "\r\nwykonano\r\n";
}

// \a path in the form a Windows user types: the drive that wine gives the
// root of the file system, and backslashes.
std::string WindowsForm(std::string path) {
  for (char& c : path) {
    if (c == '/') {
      c = '\\';
    }
  }
  return "Z:" + path;
}

class PathsTest : public E2eTest {
 protected:
  void SetUp() override {
    E2eTest::SetUp();
    MakeDirs(kFolder);
    WriteFile(Input(), Data("utf8_header_three_trains.roz"));
  }
  static std::string Input() {
    return std::string(kFolder) + "/" + kStem + ".roz";
  }
  static std::string Output() {
    return std::string(kFolder) + "/" + kStem + ".srj";
  }

  // Converts \a input and checks the console, the exit code and the file.
  void ExpectConverted(const std::string& input, const std::string& output) {
    SCOPED_TRACE(input);
    const RunResult r = Run({input});
    EXPECT_EQ(Done(input, output), r.out);
    EXPECT_EQ("", r.err);
    EXPECT_EQ(0, r.exit_code);
    EXPECT_EQ(Data("utf8_header_three_trains.srj"), ReadFile(Output()));
    EXPECT_EQ((std::vector<std::string>{std::string(kStem) + ".roz",
                                        std::string(kStem) + ".srj"}),
              List(kFolder));
  }
};

TEST_F(PathsTest, SpacesAndPolishLettersInFolderAndFileNames) {
  ExpectConverted(Input(), Output());
  // The second run replaces the first run's output.
  ExpectConverted(Path(Input()), Path(Output()));
  if (UnderWine()) {
    ExpectConverted(WindowsForm(Path(Input())), WindowsForm(Path(Output())));
  }
}

TEST_F(PathsTest, OnlyTheFirstArgumentIsTheFile) {
  const RunResult r = Run({Input(), "Krak\xC3\xB3w", "G\xC5\x82\xC3\xB3wny"});
  EXPECT_EQ(Done(Input(), Output()), r.out);
  EXPECT_EQ(0, r.exit_code);
  // The name split at its space names no file.
  const RunResult split = Run({"Krak\xC3\xB3w", "G\xC5\x82\xC3\xB3wny.roz"});
  EXPECT_EQ(
      "uruchom program z plikiem *.roz w parametrze lub przeciagnij plik "
      "*.roz na ikone programu\r\n",
      split.out);
  EXPECT_EQ(1, split.exit_code);
}

TEST_F(PathsTest, CreateErrorShowsThePathWhole) {
  MakeDirs(Output());  // the rename over a directory fails, for root too
  const RunResult r = Run({Input()});
  const std::string start = "wczytywanie pliku roz: " + Input() +
                            "\r\nzapisywanie pliku srj: " + Output() +
                            "\r\nException at 00000000: EFCreateError:\n"
                            "Unable to create file \"" +
                            Output() + "\": ";
  EXPECT_EQ(start, r.out.substr(0, start.size()));
  EXPECT_EQ(".\r\n", r.out.substr(r.out.size() - 3));
  EXPECT_EQ(1, r.exit_code);
  EXPECT_EQ(std::vector<std::string>{}, List(Output()));
}

}  // namespace
}  // namespace e2e
