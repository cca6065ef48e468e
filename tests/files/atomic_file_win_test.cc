// tests/files/atomic_file_win_test.cc: the Windows file operations, run
// under wine or on Windows: names with spaces and Polish letters, paths past
// the classic length limit, replacing and keeping an existing target.
#include "files/atomic_file_win.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "common/error.h"
#include "common/utf.h"
#include "files/atomic_file.h"
#include "files/file_exists.h"
#include "tests/read_file.h"
#include "tests/temp_directory_win.h"

namespace {

std::u16string Wide(const std::string& utf8) {
  return common::Utf8ToUtf16(utf8);
}
const wchar_t* W(const std::u16string& text) {
  return reinterpret_cast<const wchar_t*>(text.c_str());
}

// "kind: message" of the error \a action throws, or "no error".
template <typename Action>
std::string ErrorOf(Action action) {
  try {
    action();
  } catch (const common::AppError& e) {
    return e.kind() + ": " + e.what();
  }
  return "no error";
}

// A fresh directory under the system's temporary folder, removed after the
// test. Every path is absolute and in the "\\?\" form, so that the helpers
// reach paths past the classic limit too.
class WinFileSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = tests::NewTempDirectoryName("mirtalon_fs_");
    ASSERT_FALSE(dir_.empty());
    MakeDir("");
  }

  void TearDown() override { RemoveTree(Long(dir_)); }

  std::string Path(const std::string& name) const {
    return name.empty() ? dir_ : dir_ + "\\" + name;
  }
  static std::u16string Long(const std::string& path) {
    return u"\\\\?\\" + Wide(path);
  }

  void MakeDir(const std::string& name) {
    ASSERT_TRUE(CreateDirectoryW(W(Long(Path(name))), nullptr)) << name;
  }
  void Write(const std::string& name, const std::string& bytes) {
    HANDLE file = CreateFileW(W(Long(Path(name))), GENERIC_WRITE, 0, nullptr,
                              CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, file) << name;
    DWORD done = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &done,
              nullptr);
    CloseHandle(file);
    ASSERT_EQ(bytes.size(), done);
  }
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
  static void RemoveTree(const std::u16string& path) {
    const DWORD attributes = GetFileAttributesW(W(path));
    if (attributes == INVALID_FILE_ATTRIBUTES) {
      return;
    }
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
        if (entry != u"." && entry != u"..") {
          RemoveTree(path + u"\\" + entry);
        }
      } while (FindNextFileW(find, &data));
      FindClose(find);
    }
    RemoveDirectoryW(W(path));
  }

  std::string dir_;
};

TEST_F(WinFileSystemTest, PolishNamesWithSpaces) {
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

  EXPECT_TRUE(files::FileExists(input));
  EXPECT_EQ("info\r\n", files::ReadFile(input));
  files::WriteFileAtomically(output, "wersja\r\n");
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
    EXPECT_EQ(c.error == ERROR_SUCCESS, files::FileExists(path));
    files::FileError why{-1, "untouched"};
    EXPECT_EQ(c.error == ERROR_SUCCESS, files::FileExists(path, &why));
    if (c.error == ERROR_SUCCESS) {
      EXPECT_EQ(-1, why.code);
      EXPECT_EQ("untouched", why.text);
      continue;
    }
    EXPECT_EQ(static_cast<int64_t>(c.error), why.code);
    EXPECT_EQ("EFOpenError: Unable to open file \"" + path + "\": " + why.text,
              ErrorOf([&] { files::InputFile file(path); }));
  }
  // Forward slashes are as good as backslashes to the system.
  EXPECT_TRUE(files::FileExists(Path("") + "/plan.roz"));
}

TEST_F(WinFileSystemTest, OpenErrorNamesThePathAndTheSystemText) {
  const std::string missing = Path("missing.roz");
  const std::string error = ErrorOf([&] { files::ReadFile(missing); });
  const std::string prefix =
      "EFOpenError: Unable to open file \"" + missing + "\": ";
  ASSERT_EQ(prefix, error.substr(0, prefix.size()));
  const std::string text = error.substr(prefix.size());
  ASSERT_FALSE(text.empty());
  // The system ends its texts with a period and a line break; the report
  // adds its own period.
  EXPECT_EQ(std::string::npos, text.find_first_of("\r\n"));
  EXPECT_NE('.', text.back());
}

TEST_F(WinFileSystemTest, SaveReplacesAnExistingTargetAndLeavesNoTemporary) {
  Write("plan.srj", "old contents that are longer\r\n");
  files::WriteFileAtomically(Path("plan.srj"), "new\r\n");
  EXPECT_EQ("new\r\n", files::ReadFile(Path("plan.srj")));
  files::WriteFileAtomically(Path("plan.srj"), "");
  EXPECT_EQ("", files::ReadFile(Path("plan.srj")));
  EXPECT_EQ(std::vector<std::string>{"plan.srj"}, List(""));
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
        ErrorOf([&] { files::WriteFileAtomically(target, "new\r\n"); });
    const std::string prefix =
        "EFCreateError: Unable to create file \"" + target + "\": ";
    EXPECT_EQ(prefix, error.substr(0, prefix.size()));
  }
  CloseHandle(held);
  EXPECT_EQ("held\r\n", files::ReadFile(Path("held.srj")));
  EXPECT_EQ((std::vector<std::string>{"held.srj", "plan.srj"}), List(""));
}

TEST_F(WinFileSystemTest, SaveIntoAMissingFolderIsACreateError) {
  const std::string target = Path("missing\\plan.srj");
  const std::string error =
      ErrorOf([&] { files::WriteFileAtomically(target, "x"); });
  const std::string prefix =
      "EFCreateError: Unable to create file \"" + target + "\": ";
  EXPECT_EQ(prefix, error.substr(0, prefix.size()));
  EXPECT_EQ(std::vector<std::string>{}, List(""));
}

TEST_F(WinFileSystemTest, PathsPastTheClassicLengthLimit) {
  std::string relative;
  for (int i = 0; i < 5; ++i) {
    relative += (i == 0 ? "" : "\\") + std::string(60, char('a' + i));
    MakeDir(relative);
  }
  const std::string target = Path(relative + "\\plan.srj");
  ASSERT_GT(target.size(), 300u);
  files::WriteFileAtomically(target, "long\r\n");
  EXPECT_TRUE(files::FileExists(target));
  EXPECT_EQ("long\r\n", files::ReadFile(target));
  files::WriteFileAtomically(target, "again\r\n");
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
  std::thread viewer([held] {
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    CloseHandle(held);
  });
  const std::string error =
      ErrorOf([&] { files::WriteFileAtomically(Path("plan.srj"), "new\r\n"); });
  viewer.join();
  EXPECT_EQ("no error", error);
  EXPECT_EQ("new\r\n", files::ReadFile(Path("plan.srj")));
  EXPECT_EQ(std::vector<std::string>{"plan.srj"}, List(""));
}

// What Ctrl+C or a closed console window does to a live file, called
// directly: nothing of it is left, it cannot be committed, the target stays;
// a file committed already is left alone.
TEST_F(WinFileSystemTest, RemoveTemporaryFilesLeavesTheTarget) {
  for (files::Temporary temporary :
       {files::Temporary::kSelfRemoving, files::Temporary::kNamed}) {
    SCOPED_TRACE(static_cast<int>(temporary));
    Write("plan.srj", "old\r\n");
    {
      files::AtomicFile committed(Path("done.srj"), temporary);
      committed.Write("done\r\n");
      committed.Commit();
      files::AtomicFile file(Path("plan.srj"), temporary);
      file.Write("new\r\n");
      files::RemoveTemporaryFiles();
      EXPECT_EQ("EWriteError: Stream write error",
                ErrorOf([&] { file.Commit(); }));
    }
    EXPECT_EQ("old\r\n", files::ReadFile(Path("plan.srj")));
    EXPECT_EQ("done\r\n", files::ReadFile(Path("done.srj")));
    EXPECT_EQ((std::vector<std::string>{"done.srj", "plan.srj"}), List(""));
    DeleteFileW(W(Long(Path("done.srj"))));
  }
}

// A rename that a fake file system refuses a given number of times.
struct FakeRename {
  int refusals;
  unsigned long refusal;
  int calls = 0;
  std::vector<unsigned long> pauses;

  unsigned long Run() {
    return files::RenameRetryingWhileHeld(
        [this] { return calls++ < refusals ? refusal : 0ul; },
        [this](unsigned long ms) { pauses.push_back(ms); });
  }
};

TEST(RenameRetryingWhileHeld, Cases) {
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
    EXPECT_EQ(std::vector<unsigned long>(all.begin(),
                                         all.begin() + (c.want_calls - 1)),
              rename.pauses);
  }
}

}  // namespace
