// tests/files/atomic_file_test.cc: the order of the steps of a save and the
// failure of each of them alone, through the one seam of every system
// (natively and, for Windows, under wine): the old output stays until the
// rename, and nothing is left beside it.
#include "files/save/atomic_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "files/save/save_steps.h"
#include "files/system_error.h"
#include "tests/error_of.h"
#include "tests/save_faults.h"
#include "tests/temp_directory.h"
#include "tests/temp_directory_win.h"

namespace files {
namespace {

using tests::ErrorOf;
using tests::FaultPlan;
using Steps = std::vector<std::string>;

// EIO on POSIX, ERROR_ACCESS_DENIED on Windows: a failure that no step
// answers on its own.
constexpr SystemError kFault = 5;

class SaveSequenceTest : public ::testing::Test {
 protected:
  void SetUp() override {
#ifdef _WIN32
    dir_ = tests::NewTempDirectoryName("mirtalon_seq_");
    std::filesystem::create_directories(std::filesystem::u8path(dir_));
#else
    dir_ = tests::MakeTempDirectory("mirtalon_seq", 0755);
#endif
    ASSERT_FALSE(dir_.empty());
  }
  void TearDown() override {
    std::filesystem::remove_all(std::filesystem::u8path(dir_));
  }

  std::string Path(const std::string& name) const { return dir_ + "/" + name; }
  void Write(const std::string& name, const std::string& bytes) const {
    std::ofstream(std::filesystem::u8path(Path(name)), std::ios::binary)
        << bytes;
  }
  std::string Read(const std::string& name) const {
    std::ifstream in(std::filesystem::u8path(Path(name)), std::ios::binary);
    if (!in)
      return "(none)";
    return std::string(std::istreambuf_iterator<char>(in),
                       std::istreambuf_iterator<char>());
  }
  Steps List() const {
    Steps names;
    for (const auto& entry :
         std::filesystem::directory_iterator(std::filesystem::u8path(dir_)))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  // Saves "new\r\n" to plan.srj with \a faults; returns the error.
  std::string Save(FaultPlan* faults) const {
    return ErrorOf(
        [&] { tests::SaveFile(Path("plan.srj"), "new\r\n", faults); });
  }
  std::string CreateError(SystemError error) const {
    return "EFCreateError: Unable to create file \"" + Path("plan.srj") +
           "\": " + SystemErrorText(error);
  }

  std::string dir_;
};

// The steps the sequence asked about, parts of a step left out.
Steps SequenceOf(const FaultPlan& faults) {
  Steps steps;
  for (const std::string& step : faults.steps()) {
    if (step != "read security")
      steps.push_back(step);
  }
  return steps;
}

// Replacing: the data reaches the disk before the name is looked at again,
// and the protections taken then are flushed before the file takes the old
// one's place. Creating: the file is linked under the output's name, with
// no name of its own.
TEST_F(SaveSequenceTest, OrderOfTheSteps) {
  const Steps replacing = {"place", "look",   "protections", "flush",
                           "name",  "rename", "flush folder"};
  const Steps creating = {"place", "look", "new protections",
                          "flush", "link", "flush folder"};
  for (const bool exists : {true, false}) {
    for (const bool named : {false, true}) {
      SCOPED_TRACE(std::string(exists ? "replacing" : "creating") +
                   (named ? ", named" : ""));
      if (exists)
        Write("plan.srj", "old\r\n");
      FaultPlan faults;
      if (named)
        faults.NamedOnly();
      EXPECT_EQ("no error", Save(&faults));
      Steps want = {"place", "look", "create"};
      if (named)
        want.push_back("create");
      for (const char* step : {"write", "flush", "look"})
        want.push_back(step);
      const Steps& rest = exists ? replacing : creating;
      want.insert(want.end(), rest.begin() + 2, rest.end());
      EXPECT_EQ(want, SequenceOf(faults));
      EXPECT_EQ("new\r\n", Read("plan.srj"));
      EXPECT_EQ(Steps{"plan.srj"}, List());
      std::filesystem::remove(std::filesystem::u8path(Path("plan.srj")));
    }
  }
}

// Every step can fail alone, the second flush and the second look too:
// the create error for a step that makes or looks at names, the write error
// for one that writes or flushes; the old output stays until the rename,
// no new one appears before the link, and nothing else is left.
TEST_F(SaveSequenceTest, EveryStepCanFail) {
  static const struct {
    SaveStep step;
    int nth;
    bool create;  // the create error, else the write error
    bool in_place;
    bool replacing;
    bool creating;
  } kCases[] = {
      {SaveStep::kPlace, 1, true, false, true, true},
      {SaveStep::kLook, 1, true, false, true, true},
      {SaveStep::kCreate, 1, true, false, true, true},
      {SaveStep::kWrite, 1, false, false, true, true},
      {SaveStep::kFlush, 1, false, false, true, true},
      {SaveStep::kLook, 2, true, false, true, true},
      {SaveStep::kProtections, 1, true, false, true, false},
      {SaveStep::kNewProtections, 1, true, false, false, true},
      {SaveStep::kFlush, 2, false, false, true, true},
      {SaveStep::kName, 1, true, false, true, false},
      {SaveStep::kRename, 1, true, false, true, false},
      {SaveStep::kLink, 1, true, false, false, true},
      {SaveStep::kFlushFolder, 1, false, true, true, true},
  };
  const std::string write_error = "EWriteError: Stream write error";
  for (const auto& c : kCases) {
    for (const bool exists : {true, false}) {
      if (!(exists ? c.replacing : c.creating))
        continue;
      for (const bool named : {false, true}) {
        SCOPED_TRACE(
            std::string(SaveStepName(c.step)) + " " + std::to_string(c.nth) +
            (exists ? " replacing" : " creating") + (named ? ", named" : ""));
        if (exists)
          Write("plan.srj", "old\r\n");
        FaultPlan faults;
        if (named)
          faults.NamedOnly();
        // The named file is the second try at a temporary file.
        faults.Fail(c.step, named && c.step == SaveStep::kCreate ? 2 : c.nth,
                    kFault);
        EXPECT_EQ(c.create ? CreateError(kFault) : write_error, Save(&faults));
        EXPECT_EQ(c.in_place ? "new\r\n"
                  : exists   ? "old\r\n"
                             : "(none)",
                  Read("plan.srj"));
        EXPECT_EQ(exists || c.in_place ? Steps{"plan.srj"} : Steps{}, List());
        std::filesystem::remove(std::filesystem::u8path(Path("plan.srj")));
      }
    }
  }
}

// What is at the name after the data reached the disk decides: an output
// that appeared in the meantime is replaced and passes its protections on,
// one that went is created anew, and one that appears just before the link
// is kept, the save refused.
TEST_F(SaveSequenceTest, OutputAppearingOrGoingDuringTheRun) {
  for (const bool named : {false, true}) {
    SCOPED_TRACE(named ? "named" : "self-removing");
    FaultPlan appears;
    if (named)
      appears.NamedOnly();
    appears.Meanwhile(SaveStep::kFlush, 1, [&] { Write("plan.srj", "old"); });
    EXPECT_EQ("no error", Save(&appears));
    EXPECT_NE(appears.steps().end(),
              std::find(appears.steps().begin(), appears.steps().end(),
                        "protections"));
    EXPECT_EQ("new\r\n", Read("plan.srj"));

    FaultPlan goes;
    if (named)
      goes.NamedOnly();
    goes.Meanwhile(SaveStep::kFlush, 1, [&] {
      std::filesystem::remove(std::filesystem::u8path(Path("plan.srj")));
    });
    EXPECT_EQ("no error", Save(&goes));
    EXPECT_NE(goes.steps().end(),
              std::find(goes.steps().begin(), goes.steps().end(), "link"));
    EXPECT_EQ("new\r\n", Read("plan.srj"));
    EXPECT_EQ(Steps{"plan.srj"}, List());

    std::filesystem::remove(std::filesystem::u8path(Path("plan.srj")));
    FaultPlan just_before;
    if (named)
      just_before.NamedOnly();
    just_before.Meanwhile(SaveStep::kLink, 1,
                          [&] { Write("plan.srj", "theirs"); });
    EXPECT_EQ(CreateError(kFileExists), Save(&just_before));
    EXPECT_EQ("theirs", Read("plan.srj"));
    EXPECT_EQ(Steps{"plan.srj"}, List());
    std::filesystem::remove(std::filesystem::u8path(Path("plan.srj")));
  }
}

}  // namespace
}  // namespace files
