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
    // The system's own namespace, in its two spellings.
    for (const std::string prefix : {"\\\\?\\", "\\\\.\\"}) {
      ExpectConverted(prefix + WindowsForm(Path(Input())),
                      prefix + WindowsForm(Path(Output())));
    }
  }
}

TEST_F(PathsTest, EveryArgumentIsAFile) {
  // A name split at its space, as a path left without its quotes: the
  // file before it is converted, the two parts name no file.
  const std::string parts[] = {"Krak\xC3\xB3w", "G\xC5\x82\xC3\xB3wny.roz"};
  const RunResult r = Run({Input(), parts[0], parts[1]});
  std::string want = "wczytywanie pliku roz: " + Input() +
                     "\r\nzapisywanie pliku srj: " + Output() + "\r\n";
  for (const std::string& part : parts) {
    want += "wczytywanie pliku roz: " + part +
            "\r\nException at 00000000: EFOpenError:\nUnable to open file "
            "\"" +
            part +
            "\": " + SystemText("No such file or directory", "File not found") +
            ".\r\n";
  }
  want += "przekonwertowano 1 z 3 plikow\r\n";
  EXPECT_EQ(want, r.out);
  EXPECT_EQ(1, r.exit_code);
  EXPECT_EQ(Data("utf8_header_three_trains.srj"), ReadFile(Output()));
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
