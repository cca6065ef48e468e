// tests/files/atomic_file_win_test.cc: the Windows file operations, run
// under wine or on Windows: names with spaces and Polish letters, paths past
// the classic length limit, replacing and keeping an existing target; the
// final rename with a fake file system, and through the system.
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "common/error.h"
#include "common/utf.h"
#include "files/input/folder.h"
#include "files/input/input_file.h"
#include "files/save/atomic_file.h"
#include "files/save/rename_win.h"
#include "files/system_path_win.h"
#include "files/system_win.h"
#include "tests/error_of.h"
#include "tests/read_file.h"
#include "tests/save_faults.h"
#include "tests/temp_directory_win.h"

namespace {

std::u16string Wide(const std::string& utf8) {
  return common::Utf8ToUtf16(utf8);
}
// The pointer goes into text's own buffer. A temporary lives to the end of the full expression, so
// W(Long(...)) is good as a call argument, but the pointer must not be kept past that statement.
// The cast relies on wchar_t being 16 bits wide, as it is on Windows.
const wchar_t* W(const std::u16string& text) {
  return reinterpret_cast<const wchar_t*>(text.c_str());
}

using tests::ErrorOf;

// The folder is made from the file's own path, and the null second argument asks for a plain yes
// or no without the reason.
bool HasFile(const std::string& path) {
  return files::Folder(path).HasFile(path, nullptr);
}

// A fresh directory under the system's temporary folder, removed after the
// test. Every path is absolute and in the "\\?\" form, so that the helpers
// reach paths past the classic limit too.
class WinFileSystemTest : public ::testing::Test {
 protected:
  // NewTempDirectoryName gives only a name; the directory itself is made by MakeDir(""), since
  // Path("") is dir_. The emptiness check comes first because a fatal failure here ends SetUp
  // before anything is created, and the test body is then skipped.
  void SetUp() override {
    dir_ = tests::NewTempDirectoryName("mirtalon_fs_");
    ASSERT_FALSE(dir_.empty());
    MakeDir("");
  }

  void TearDown() override { RemoveTree(Long(dir_)); }

  // Gives the path without the "\\?\" prefix, the form mostly handed to the code under test; the
  // fixture's own system calls wrap it in Long. An empty name means the directory itself, with no
  // trailing backslash.
  std::string Path(const std::string& name) const {
    return name.empty() ? dir_ : dir_ + "\\" + name;
  }
  // With this prefix Windows takes the path literally and does not turn forward slashes into
  // backslashes, so names given to the helpers must use backslashes.
  static std::u16string Long(const std::string& path) {
    return u"\\\\?\\" + Wide(path);
  }

  // CreateDirectoryW makes one level only, so a parent has to be made by an earlier call, and a
  // directory that exists already fails the test.
  void MakeDir(const std::string& name) {
    ASSERT_TRUE(CreateDirectoryW(W(Long(Path(name))), nullptr)) << name;
  }
  // CREATE_ALWAYS empties a file that exists already, so a test can reset a target by writing it
  // again. A failed ASSERT here leaves only this helper, not the test that called it.
  void Write(const std::string& name, const std::string& bytes) {
    HANDLE file = CreateFileW(W(Long(Path(name))), GENERIC_WRITE, 0, nullptr,
                              CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, file) << name;
    DWORD done = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &done,
              nullptr);
    // Closed before the count is checked, because a failing ASSERT returns at once and would leave
    // the file open with no sharing, which would keep TearDown from deleting it.
    CloseHandle(file);
    ASSERT_EQ(bytes.size(), done);
  }
  // Names come in the order in which the system finds them; tests that expect two names write them
  // alphabetically, as NTFS returns them. A directory that cannot be searched gives an empty list,
  // just as an empty one does.
  std::vector<std::string> List(const std::string& name) const {
    std::vector<std::string> names;
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW(W(Long(Path(name)) + u"\\*"), &data);
    if (find == INVALID_HANDLE_VALUE) {
      return names;
    }
    do {
      const std::string entry = common::Utf16ToUtf8(
          reinterpret_cast<const char16_t*>(data.cFileName));
      if (entry != "." && entry != "..") {
        names.push_back(entry);
      }
    } while (FindNextFileW(find, &data));
    FindClose(find);
    return names;
  }

 private:
  // Works depth first, because RemoveDirectoryW takes only an empty directory. A path that does
  // not exist is passed over quietly, and failures to delete are not reported.
  static void RemoveTree(const std::u16string& path) {
    const DWORD attributes = GetFileAttributesW(W(path));
    if (attributes == INVALID_FILE_ATTRIBUTES) {
      return;
    }
    // DeleteFileW refuses a read-only file, and some tests leave their target read-only, so the
    // attributes are reset first. The value read above still tells files from directories.
    SetFileAttributesW(W(path), FILE_ATTRIBUTE_NORMAL);
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
      DeleteFileW(W(path));
      return;
    }
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW(W(path + u"\\*"), &data);
    if (find != INVALID_HANDLE_VALUE) {
      do {
        const std::u16string entry =
            reinterpret_cast<const char16_t*>(data.cFileName);
        // These two stand for the directory itself and its parent, not for children to remove.
        if (entry != u"." && entry != u"..") {
          RemoveTree(path + u"\\" + entry);
        }
      } while (FindNextFileW(find, &data));
      // An open search handle keeps the directory in use, so it has to be closed before
      // RemoveDirectoryW below.
      FindClose(find);
    }
    RemoveDirectoryW(W(path));
  }

  // UTF-8, absolute, without the "\\?\" prefix and without a trailing backslash; Path and Long
  // build on that form.
  std::string dir_;
};

TEST_F(WinFileSystemTest, PolishNamesWithSpaces) {
  // The literal is split after \x82 because a hex escape takes in as many hex digits as follow:
  // joined, the "ad" of "ady" would become part of the escape. The later literals are split for
  // the same reason.
  MakeDir(
      "Rozk\xC5\x82"
      "ady");
  const std::string input = Path(
      "Rozk\xC5\x82"
      "ady\\Krak\xC3\xB3w G\xC5\x82\xC3\xB3wny.roz");
  const std::string output = Path(
      "Rozk\xC5\x82"
      "ady\\Krak\xC3\xB3w G\xC5\x82\xC3\xB3wny.srj");
  Write(
      "Rozk\xC5\x82"
      "ady\\Krak\xC3\xB3w G\xC5\x82\xC3\xB3wny.roz",
      "info\r\n");

  EXPECT_TRUE(HasFile(input));
  EXPECT_EQ("info\r\n", files::ReadFile(input));
  tests::SaveFile(output, "wersja\r\n");
  EXPECT_EQ("wersja\r\n", files::ReadFile(output));
  EXPECT_EQ(
      (std::vector<std::string>{"Krak\xC3\xB3w G\xC5\x82\xC3\xB3wny.roz",
                                "Krak\xC3\xB3w G\xC5\x82\xC3\xB3wny.srj"}),
      List("Rozk\xC5\x82"
           "ady"));
}

TEST_F(WinFileSystemTest, ExistenceTest) {
  MakeDir("folder");
  Write("plan.roz", "");
  // The reason is the error that opening the path as a file gives, so it
  // reads as the open error would.
  static const struct {
    // Relative to the test directory. A missing last part gives code 2 and a missing folder on the
    // way gives code 3, so the two are told apart; a directory opened as a plain file gives code
    // 5.
    const char* name;
    DWORD error;  // ERROR_SUCCESS: it exists
  } kCases[] = {
      {"plan.roz", ERROR_SUCCESS},  // empty files count
      {"folder", ERROR_ACCESS_DENIED},
      {"missing.roz", ERROR_FILE_NOT_FOUND},
      {"folder\\missing.roz", ERROR_FILE_NOT_FOUND},
      {"nowhere\\missing.roz", ERROR_PATH_NOT_FOUND},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::string path = Path(c.name);
    EXPECT_EQ(c.error == ERROR_SUCCESS, HasFile(path));
    // Marker values that no case expects as an error, so the checks below can tell that a
    // successful HasFile leaves the reason alone.
    files::FileError why{-1, "untouched"};
    EXPECT_EQ(c.error == ERROR_SUCCESS,
              files::Folder(path).HasFile(path, &why));
    if (c.error == ERROR_SUCCESS) {
      EXPECT_EQ(-1, why.code);
      EXPECT_EQ("untouched", why.text);
      continue;
    }
    EXPECT_EQ(static_cast<int64_t>(c.error), why.code);
    // The reason from HasFile has to match, letter for letter, the end of the message that really
    // opening the same path gives.
    EXPECT_EQ(
        "EFOpenError: Unable to open file \"" + path + "\": " + why.text,
        ErrorOf([&] { files::InputFile file(files::Folder(path), path); }));
  }
  // Forward slashes are as good as backslashes to the system.
  EXPECT_TRUE(HasFile(Path("") + "/plan.roz"));
}

TEST_F(WinFileSystemTest, OpenErrorNamesThePathAndTheSystemText) {
  const std::string missing = Path("missing.roz");
  const std::string error = ErrorOf([&] { files::ReadFile(missing); });
  const std::string prefix =
      "EFOpenError: Unable to open file \"" + missing + "\": ";
  // Fatal on purpose: substr with a start past the end of the string throws, so the prefix must be
  // known to be there before the rest is cut out.
  ASSERT_EQ(prefix, error.substr(0, prefix.size()));
  const std::string text = error.substr(prefix.size());
  // Also fatal, since back() on an empty string below would be undefined.
  ASSERT_FALSE(text.empty());
  // The system ends its texts with a period and a line break; the report
  // adds its own period.
  EXPECT_EQ(std::string::npos, text.find_first_of("\r\n"));
  EXPECT_NE('.', text.back());
}

TEST_F(WinFileSystemTest, SaveReplacesAnExistingTargetAndLeavesNoTemporary) {
  // Longer than what replaces it, so bytes left over from the old file would show up in the
  // comparison. The second save then covers a file of zero bytes.
  Write("plan.srj", "old contents that are longer\r\n");
  tests::SaveFile(Path("plan.srj"), "new\r\n");
  EXPECT_EQ("new\r\n", files::ReadFile(Path("plan.srj")));
  tests::SaveFile(Path("plan.srj"), "");
  EXPECT_EQ("", files::ReadFile(Path("plan.srj")));
  EXPECT_EQ(std::vector<std::string>{"plan.srj"}, List(""));
}

// The two prefixes of the system's own namespace reach the same file.
TEST_F(WinFileSystemTest, SaveThroughTheSystemNamespace) {
  Write("plan.srj", "old\r\n");
  for (const char* prefix : {"\\\\?\\", "\\\\.\\"}) {
    SCOPED_TRACE(prefix);
    const std::string target = prefix + Path("plan.srj");
    // The prefix serves as the contents too, so each round writes different bytes and the second
    // cannot pass on what the first left behind. The result is read back through the plain path.
    EXPECT_EQ("no error", ErrorOf([&] { tests::SaveFile(target, prefix); }));
    EXPECT_EQ(prefix, files::ReadFile(Path("plan.srj")));
    EXPECT_EQ(std::vector<std::string>{"plan.srj"}, List(""));
  }
}

TEST_F(WinFileSystemTest, FailedSaveKeepsTheTargetAndRemovesTheTemporary) {
  MakeDir("plan.srj");  // the rename cannot replace a directory
  Write("held.srj", "held\r\n");
  // A file held open elsewhere without leave to delete it cannot be
  // replaced either.
  HANDLE held =
      CreateFileW(W(Long(Path("held.srj"))), GENERIC_READ, FILE_SHARE_READ,
                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, held);

  for (const char* name : {"plan.srj", "held.srj"}) {
    SCOPED_TRACE(name);
    const std::string target = Path(name);
    const std::string error =
        ErrorOf([&] { tests::SaveFile(target, "new\r\n"); });
    const std::string prefix =
        "EFCreateError: Unable to create file \"" + target + "\": ";
    // Only the beginning is compared, because the system's reason that follows may differ between
    // a directory and a file held open.
    EXPECT_EQ(prefix, error.substr(0, prefix.size()));
  }
  // The handle does not share deletion, so while it is open TearDown could not remove the file.
  CloseHandle(held);
  EXPECT_EQ("held\r\n", files::ReadFile(Path("held.srj")));
  EXPECT_EQ((std::vector<std::string>{"held.srj", "plan.srj"}), List(""));
}

// The missing folder is reported as an error of creating the target, and the empty listing shows
// that neither the folder nor a temporary file was made along the way.
TEST_F(WinFileSystemTest, SaveIntoAMissingFolderIsACreateError) {
  const std::string target = Path("missing\\plan.srj");
  const std::string error = ErrorOf([&] { tests::SaveFile(target, "x"); });
  const std::string prefix =
      "EFCreateError: Unable to create file \"" + target + "\": ";
  EXPECT_EQ(prefix, error.substr(0, prefix.size()));
  EXPECT_EQ(std::vector<std::string>{}, List(""));
}

TEST_F(WinFileSystemTest, PathsPastTheClassicLengthLimit) {
  std::string relative;
  for (int i = 0; i < 5; ++i) {
    // Five names of 60 characters and four separators make 304 characters before the test
    // directory is even added, well past the classic 260. Each single name stays below the 255
    // that a file system allows for one part. The directory is made at every step because MakeDir
    // adds one level at a time.
    relative += (i == 0 ? "" : "\\") + std::string(60, char('a' + i));
    MakeDir(relative);
  }
  const std::string target = Path(relative + "\\plan.srj");
  ASSERT_GT(target.size(), 300u);
  tests::SaveFile(target, "long\r\n");
  EXPECT_TRUE(HasFile(target));
  EXPECT_EQ("long\r\n", files::ReadFile(target));
  // The first save created the file; this one has to replace it, which takes the long path through
  // the rename onto an existing target.
  tests::SaveFile(target, "again\r\n");
  EXPECT_EQ("again\r\n", files::ReadFile(target));
  EXPECT_EQ(std::vector<std::string>{"plan.srj"}, List(relative));
}

// A target held open elsewhere for a moment: the save waits for it.
TEST_F(WinFileSystemTest, SaveWaitsForATargetHeldOpenForAMoment) {
  Write("plan.srj", "old\r\n");
  HANDLE held =
      CreateFileW(W(Long(Path("plan.srj"))), GENERIC_READ, FILE_SHARE_READ,
                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, held);
  // The thread takes over closing the handle, captured by value. Its 150 ms are well within the
  // 1000 ms that the pauses in the RenameRetryingWhileHeld test add up to.
  std::thread viewer([held] {
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    CloseHandle(held);
  });
  const std::string error =
      ErrorOf([&] { tests::SaveFile(Path("plan.srj"), "new\r\n"); });
  // Joined before the checks, since destroying a thread that is still joinable ends the whole
  // program. ErrorOf hands the error back as text, so a refused save still gets here.
  viewer.join();
  EXPECT_EQ("no error", error);
  EXPECT_EQ("new\r\n", files::ReadFile(Path("plan.srj")));
  EXPECT_EQ(std::vector<std::string>{"plan.srj"}, List(""));
}

// What Ctrl+C or a closed console window does to a live file, called
// directly: nothing of it is left, it cannot be committed, the target stays;
// a file committed already is left alone.
TEST_F(WinFileSystemTest, RemoveTemporaryFilesLeavesTheTarget) {
  for (const bool named : {false, true}) {
    SCOPED_TRACE(named ? "named" : "self-removing");
    Write("plan.srj", "old\r\n");
    {
      // Both files get a pointer to this plan, so it is declared before them and destroyed after
      // them. The block ends before the directory is listed, so the destructors of both files have
      // run by then.
      tests::FaultPlan faults;
      if (named) {
        faults.NamedOnly();
      }
      const files::Folder folder(Path("plan.srj"));
      files::AtomicFile committed(Path("done.srj"), folder, &faults);
      committed.Write("done\r\n");
      committed.Commit();
      files::AtomicFile file(Path("plan.srj"), folder, &faults);
      file.Write("new\r\n");
      // At this point one file is committed and the other is still being written; only the second
      // may be affected.
      files::RemoveTemporaryFiles();
      EXPECT_EQ("EWriteError: Stream write error",
                ErrorOf([&] { file.Commit(); }));
    }
    EXPECT_EQ("old\r\n", files::ReadFile(Path("plan.srj")));
    EXPECT_EQ("done\r\n", files::ReadFile(Path("done.srj")));
    EXPECT_EQ((std::vector<std::string>{"done.srj", "plan.srj"}), List(""));
    // Lets the second round create done.srj anew instead of replacing the one from the first.
    DeleteFileW(W(Long(Path("done.srj"))));
  }
}

// A rename that a fake file system refuses a given number of times.
struct FakeRename {
  int refusals;
  unsigned long refusal;
  // Counts the tries and also picks the answer: with refusals = 1, call 0 is refused, call 1
  // returns 0, and calls ends at 2.
  int calls = 0;
  // The pauses are written down instead of slept, so the cases that give up after the full wait
  // take no time.
  std::vector<unsigned long> pauses;

  unsigned long Run() {
    return files::RenameRetryingWhileHeld(
        [this] { return calls++ < refusals ? refusal : 0ul; },
        [this](unsigned long ms) { pauses.push_back(ms); });
  }
};

TEST(RenameRetryingWhileHeld, Cases) {
  // The pauses double from 10 up to a ceiling of 250, and the last is cut to 190 so that they add
  // up to exactly 1000 ms. Eight pauses allow nine tries, hence the 9 in the cases that are
  // refused to the end.
  const std::vector<unsigned long> all = {10, 20, 40, 80, 160, 250, 250, 190};
  static const struct {
    int refusals;
    unsigned long refusal;
    unsigned long want;
    int want_calls;
  } kCases[] = {
      {0, ERROR_SHARING_VIOLATION, 0, 1},
      {1, ERROR_SHARING_VIOLATION, 0, 2},
      {3, ERROR_ACCESS_DENIED, 0, 4},
      {8, ERROR_SHARING_VIOLATION, 0, 9},  // the last try succeeds
      {9, ERROR_SHARING_VIOLATION, ERROR_SHARING_VIOLATION, 9},
      {100, ERROR_ACCESS_DENIED, ERROR_ACCESS_DENIED, 9},
      // Anything else is reported at once.
      {100, ERROR_PATH_NOT_FOUND, ERROR_PATH_NOT_FOUND, 1},
      {100, ERROR_DISK_FULL, ERROR_DISK_FULL, 1},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::to_string(c.refusals) + " x " +
                 std::to_string(c.refusal));
    FakeRename rename{c.refusals, c.refusal, 0, {}};
    EXPECT_EQ(c.want, rename.Run());
    EXPECT_EQ(c.want_calls, rename.calls);
    // A pause lies only between two tries, so there is one fewer than there are calls: three
    // refusals give 4 calls and the pauses 10, 20, 40, and a single call gives none.
    EXPECT_EQ(std::vector<unsigned long>(all.begin(),
                                         all.begin() + (c.want_calls - 1)),
              rename.pauses);
  }
}

// A target made read-only while the file is written is looked at again
// before the rename: the save is refused and the target stays.
TEST_F(WinFileSystemTest, TargetMadeReadOnlyDuringTheRunIsKept) {
  Write("plan.srj", "old\r\n");
  {
    // The target is still writable when the file is opened, so a check made only at this point
    // would let the save through.
    files::AtomicFile file(Path("plan.srj"), files::Folder(Path("plan.srj")));
    file.Write("new\r\n");
    ASSERT_TRUE(
        SetFileAttributesW(W(Long(Path("plan.srj"))), FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ("EFCreateError: Unable to create file \"" + Path("plan.srj") +
                  "\": " + files::SystemText(ERROR_ACCESS_DENIED),
              ErrorOf([&] { file.Commit(); }));
  }
  EXPECT_EQ("old\r\n", files::ReadFile(Path("plan.srj")));
  EXPECT_EQ(std::vector<std::string>{"plan.srj"}, List(""));
}

// The rename through the system: the newer form where the system takes it,
// the classic one where it refuses it (wine does), the target replaced
// either way.
TEST_F(WinFileSystemTest, RenameThroughTheSystemReplacesTheTarget) {
  Write("plan.srj", "old\r\n");
  Write("new.tmp", "new\r\n");
  // DELETE access is needed both for renaming through the handle and for setting the deletion
  // mark. Nothing is shared, so the handle has to be closed before the file can be read back.
  HANDLE file = CreateFileW(W(Long(Path("new.tmp"))), GENERIC_WRITE | DELETE, 0,
                            nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, file);
  const std::unique_ptr<files::RenameCalls> system =
      files::RenameCallsOf(file, files::NativePath(Path("plan.srj")), true);
  // Passes every call on and writes down the renames' answers.
  struct Recorder : files::RenameCalls {
    // Not owned: it points to the object held by the unique_ptr above, which outlives the
    // recorder.
    files::RenameCalls* system;
    std::vector<std::string> renames;
    unsigned long Rename(bool posix_semantics) override {
      const unsigned long error = system->Rename(posix_semantics);
      renames.push_back((posix_semantics ? "newer " : "classic ") +
                        std::to_string(error));
      return error;
    }
    unsigned long MarkForDeletion(bool marked) override {
      return system->MarkForDeletion(marked);
    }
    void Pause(unsigned long milliseconds) override {
      system->Pause(milliseconds);
    }
  } recorder;
  recorder.system = system.get();
  // If the system refuses the mark, marked is false and RenameOverTarget neither clears nor sets
  // it, so the test works in both situations.
  bool marked = system->MarkForDeletion(true) == 0;
  EXPECT_EQ(0u, files::RenameOverTarget(recorder, &marked));
  EXPECT_FALSE(marked);
  // A file still marked for deletion would vanish at this close, so finding its contents under the
  // target name afterwards also shows that the mark is gone.
  CloseHandle(file);
  EXPECT_EQ("new\r\n", files::ReadFile(Path("plan.srj")));
  EXPECT_EQ(std::vector<std::string>{"plan.srj"}, List(""));
  ASSERT_FALSE(recorder.renames.empty());
  // Where the newer form is refused, the refusal must be one of the three codes that lead to the
  // classic form: 87 invalid parameter, 50 not supported, 1 invalid function. Exactly one classic
  // rename then follows, and it succeeds.
  if (recorder.renames[0] != "newer 0") {
    EXPECT_TRUE(recorder.renames[0] == "newer 87" ||
                recorder.renames[0] == "newer 50" ||
                recorder.renames[0] == "newer 1")
        << recorder.renames[0];
    EXPECT_EQ((std::vector<std::string>{recorder.renames[0], "classic 0"}),
              recorder.renames);
  }
}

// A file held open by a viewer that lets others write and delete it is
// replaced at once where the system renames with POSIX semantics.
TEST_F(WinFileSystemTest, SaveReplacesATargetHeldOpenWithLeaveToDelete) {
  Write("plan.srj", "old\r\n");
  HANDLE held =
      CreateFileW(W(Long(Path("plan.srj"))), GENERIC_READ,
                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, held);
  const std::string error =
      ErrorOf([&] { tests::SaveFile(Path("plan.srj"), "new\r\n"); });
  CloseHandle(held);
  // Two outcomes are accepted. Without POSIX semantics the save has to fail with access denied and
  // keep the old contents; the test then counts as skipped rather than passed, so the log shows
  // which one happened.
  if (error != "no error") {
    EXPECT_EQ("EFCreateError: Unable to create file \"" + Path("plan.srj") +
                  "\": " + files::SystemText(ERROR_ACCESS_DENIED),
              error);
    EXPECT_EQ("old\r\n", files::ReadFile(Path("plan.srj")));
    GTEST_SKIP() << "no rename with POSIX semantics here";
  }
  EXPECT_EQ("new\r\n", files::ReadFile(Path("plan.srj")));
  EXPECT_EQ(std::vector<std::string>{"plan.srj"}, List(""));
}

TEST(RenameInformation, HeaderNameAndTerminatingNul) {
  // 24 UTF-16 units, with the Polish letter taking one of them, so name_bytes is 48.
  const std::u16string target = u"\\??\\C:\\Rozk\u0142ady\\plan.srj";
  const size_t name_offset = offsetof(FILE_RENAME_INFO, FileName);
  const size_t name_bytes = target.size() * 2;
  static const struct {
    bool posix_semantics;
    bool replace;
    DWORD flags;
  } kCases[] = {
      {true, true,
       FILE_RENAME_FLAG_REPLACE_IF_EXISTS | FILE_RENAME_FLAG_POSIX_SEMANTICS},
      {true, false, FILE_RENAME_FLAG_POSIX_SEMANTICS},
      // The flags share their place with the replace flag of the classic
      // form.
      {false, true, 1},
      {false, false, 0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::to_string(c.posix_semantics) + " " +
                 std::to_string(c.replace));
    const std::vector<unsigned char> info =
        files::RenameInformation(target, c.posix_semantics, c.replace);
    // FileName starts before the end of the structure, so the full structure size plus the name
    // leaves room for the closing NUL. In a 64-bit build the name starts at 20 of 24 bytes: the
    // total is 72, the name fills bytes 20 to 67, and the NUL is at 68 and 69. Fatal, because the
    // reads below rely on this size.
    ASSERT_EQ(sizeof(FILE_RENAME_INFO) + name_bytes, info.size());
    FILE_RENAME_INFO head;
    // Only the part before the name is copied, into a properly aligned structure; head.FileName
    // stays unset and is not read.
    std::memcpy(&head, info.data(), name_offset);
    EXPECT_EQ(c.flags, head.Flags);
    EXPECT_EQ(nullptr, head.RootDirectory);
    // The length is in bytes, not characters, and leaves out the closing NUL.
    EXPECT_EQ(name_bytes, head.FileNameLength);
    EXPECT_EQ(
        0, std::memcmp(info.data() + name_offset, target.data(), name_bytes));
    EXPECT_EQ(0, info[name_offset + name_bytes]);
    EXPECT_EQ(0, info[name_offset + name_bytes + 1]);
  }
}

// The calls of the final rename as a file system with given answers sees
// them: "clear" and "mark" for the deletion mark, "newer" and "classic" for
// the two forms of the rename (with "=CODE" when refused), "pause".
class FakeRenameCalls : public files::RenameCalls {
 public:
  std::vector<unsigned long> newer;    // answers in turn; 0 past the end
  std::vector<unsigned long> classic;  // answers in turn; 0 past the end
  unsigned long clear_answer = 0;
  unsigned long mark_answer = 0;
  std::string log;

  // Each form has its own list and its own counter, so a fallback to the classic form starts at
  // its first answer. With newer = {87} the first newer call gives 87 and any later one gives 0,
  // which is success.
  unsigned long Rename(bool posix_semantics) override {
    std::vector<unsigned long>& answers = posix_semantics ? newer : classic;
    const unsigned long answer = calls_[posix_semantics] < answers.size()
                                     ? answers[calls_[posix_semantics]]
                                     : 0;
    ++calls_[posix_semantics];
    return Note(posix_semantics ? "newer" : "classic", answer);
  }
  unsigned long MarkForDeletion(bool marked) override {
    return Note(marked ? "mark" : "clear", marked ? mark_answer : clear_answer);
  }
  // The length is dropped here; the test of RenameRetryingWhileHeld checks the lengths.
  void Pause(unsigned long) override { Note("pause", 0); }

 private:
  // Adds one word to the log and passes the answer through: "newer" refused with 87 and then
  // "classic" accepted reads "newer=87 classic".
  unsigned long Note(const std::string& call, unsigned long answer) {
    log += (log.empty() ? "" : " ") + call +
           (answer != 0 ? "=" + std::to_string(answer) : "");
    return answer;
  }

  // Indexed by posix_semantics: 0 counts the classic form, 1 the newer one.
  size_t calls_[2] = {0, 0};
};

// \a part repeated \a count times, joined by " pause ".
std::string Tries(const std::string& part, int count) {
  // Starts with one part, so no pause stands at either end: three tries of "x" give "x pause x
  // pause x".
  std::string log = part;
  for (int i = 1; i < count; ++i) {
    log += " pause " + part;
  }
  return log;
}

// The mark is cleared before each try and set again after a refusal, before the pause, so that
// while waiting the file would still vanish if its handle were closed. Once the newer form is
// refused as unknown, the classic form follows within the same try and is used for all later ones.
TEST(RenameOverTarget, Cases) {
  static const struct {
    const char* name;
    // Whether the deletion mark is set on entry. When it is not, as for a named file, the log must
    // show neither "clear" nor "mark".
    bool marked;
    std::vector<unsigned long> newer;
    std::vector<unsigned long> classic;
    unsigned long clear_answer;
    unsigned long mark_answer;
    // A file held for good gets nine tries. After a fallback the first try holds both forms,
    // "newer=50 classic=32", so eight classic tries follow it and not nine.
    std::string want_log;
    unsigned long want;
    // False after a success. After a failure it tells the true state of the mark: true if it was
    // set again or could not be cleared in the first place, false if setting it again failed. The
    // rename's own error is returned even when the mark fails after it.
    bool want_marked;
  } kCases[] = {
      {"newer form taken", true, {}, {}, 0, 0, "clear newer", 0, false},
      {"invalid parameter: classic form",
       true,
       {ERROR_INVALID_PARAMETER},
       {},
       0,
       0,
       "clear newer=87 classic",
       0,
       false},
      {"not supported: classic form",
       true,
       {ERROR_NOT_SUPPORTED},
       {},
       0,
       0,
       "clear newer=50 classic",
       0,
       false},
      {"invalid function: classic form",
       true,
       {ERROR_INVALID_FUNCTION},
       {},
       0,
       0,
       "clear newer=1 classic",
       0,
       false},
      {"access denied: the newer form again",
       true,
       {ERROR_ACCESS_DENIED, ERROR_ACCESS_DENIED},
       {},
       0,
       0,
       "clear newer=5 mark pause clear newer=5 mark pause clear newer",
       0,
       false},
      {"sharing violation after the fallback: the classic form again",
       true,
       {ERROR_INVALID_PARAMETER},
       {ERROR_SHARING_VIOLATION},
       0,
       0,
       "clear newer=87 classic=32 mark pause clear classic",
       0,
       false},
      {"held for good",
       true,
       std::vector<unsigned long>(20, 5),
       {},
       0,
       0,
       Tries("clear newer=5 mark", 9),
       ERROR_ACCESS_DENIED,
       true},
      {"held for good after the fallback",
       true,
       {ERROR_NOT_SUPPORTED},
       std::vector<unsigned long>(20, 32),
       0,
       0,
       "clear newer=50 classic=32 mark pause " +
           Tries("clear classic=32 mark", 8),
       ERROR_SHARING_VIOLATION,
       true},
      {"other errors at once",
       true,
       {ERROR_DISK_FULL},
       {},
       0,
       0,
       "clear newer=112 mark",
       ERROR_DISK_FULL,
       true},
      {"classic form refused too",
       true,
       {ERROR_INVALID_PARAMETER},
       {ERROR_INVALID_PARAMETER},
       0,
       0,
       "clear newer=87 classic=87 mark",
       ERROR_INVALID_PARAMETER,
       true},
      {"named file: no mark",
       false,
       {ERROR_SHARING_VIOLATION},
       {},
       0,
       0,
       "newer=32 pause newer",
       0,
       false},
      {"mark not cleared: no rename",
       true,
       {},
       {},
       ERROR_INVALID_HANDLE,
       0,
       "clear=6",
       ERROR_INVALID_HANDLE,
       true},
      {"mark not set again",
       true,
       {ERROR_DISK_FULL},
       {},
       0,
       ERROR_INVALID_HANDLE,
       "clear newer=112 mark=6",
       ERROR_DISK_FULL,
       false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    FakeRenameCalls calls;
    calls.newer = c.newer;
    calls.classic = c.classic;
    calls.clear_answer = c.clear_answer;
    calls.mark_answer = c.mark_answer;
    // A copy, because RenameOverTarget changes the flag through the pointer and the table is
    // const.
    bool marked = c.marked;
    EXPECT_EQ(c.want, files::RenameOverTarget(calls, &marked));
    EXPECT_EQ(c.want_log, calls.log);
    EXPECT_EQ(c.want_marked, marked);
  }
}

// What happens to the target while the new file is flushed counts: made
// hidden then, the new file is hidden; made read-only then, it is kept.
TEST_F(WinFileSystemTest, ChangesMadeDuringTheFlushCount) {
  // Kept as a named string because the callbacks below capture it by reference and run later,
  // inside SaveFile.
  const std::u16string target = Long(Path("plan.srj"));
  Write("plan.srj", "old\r\n");
  tests::FaultPlan hidden;
  hidden.Meanwhile(files::SaveStep::kFlush, 1, [&] {
    SetFileAttributesW(W(target), FILE_ATTRIBUTE_HIDDEN);
  });
  EXPECT_EQ("no error", ErrorOf([&] {
              tests::SaveFile(Path("plan.srj"), "new\r\n", &hidden);
            }));
  EXPECT_EQ("new\r\n", files::ReadFile(Path("plan.srj")));
  // Only the one bit is tested, since the file may carry other attributes as well, such as the
  // archive one.
  EXPECT_NE(0u, GetFileAttributesW(W(target)) & FILE_ATTRIBUTE_HIDDEN);
  // A plan of its own, so that the second save meets the read-only change and not the hidden one
  // again.
  tests::FaultPlan read_only;
  read_only.Meanwhile(files::SaveStep::kFlush, 1, [&] {
    SetFileAttributesW(W(target), FILE_ATTRIBUTE_READONLY);
  });
  EXPECT_EQ("EFCreateError: Unable to create file \"" + Path("plan.srj") +
                "\": " + files::SystemText(ERROR_ACCESS_DENIED),
            ErrorOf([&] {
              tests::SaveFile(Path("plan.srj"), "newer\r\n", &read_only);
            }));
  // Still the contents of the first save: "newer" was refused, and the listing shows that its
  // temporary file is gone too.
  EXPECT_EQ("new\r\n", files::ReadFile(Path("plan.srj")));
  EXPECT_EQ(std::vector<std::string>{"plan.srj"}, List(""));
}

}  // namespace
