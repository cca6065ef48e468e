// tests/files/replace_target_win_test.cc: what a save keeps of the output
// it replaces on Windows: the read-only attribute and a refused write
// refuse it; the security descriptor, the hidden, system and archive
// attributes and the creation time pass on; symbolic links are followed.
// Parts that wine cannot show are skipped there and say so.
#include <gtest/gtest.h>
#include <windows.h>
// After windows.h, which it needs.
#include <sddl.h>

#include <filesystem>
#include <string>

#include "common/error.h"
#include "common/utf.h"
#include "files/keep/replace_target_win.h"
#include "files/save/atomic_file.h"
#include "files/system_win.h"
#include "tests/error_of.h"
#include "tests/read_file.h"
#include "tests/save_faults.h"
#include "tests/temp_directory_win.h"

namespace {

const wchar_t* W(const std::u16string& text) {
  return reinterpret_cast<const wchar_t*>(text.c_str());
}
std::u16string Wide(const std::string& utf8) {
  return common::Utf8ToUtf16(utf8);
}

#ifndef SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE
#define SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE 0x2
#endif

bool UnderWine() {
  return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") !=
         nullptr;
}

// Whether the tests run under wine as root, whom Linux lets open any file
// for writing, read-only ones included.
bool UnderWineAsRoot() {
  if (!UnderWine()) {
    return false;
  }
  try {
    return files::ReadFile("Z:\\proc\\self\\status").find("\nUid:\t0\t") !=
           std::string::npos;
  } catch (const common::AppError&) {
    return false;
  }
}

// The access list of a security descriptor in its text form, "D:P(A;;...)".
std::string AccessListText(PSECURITY_DESCRIPTOR descriptor) {
  wchar_t* text = nullptr;
  if (!ConvertSecurityDescriptorToStringSecurityDescriptorW(
          descriptor, SDDL_REVISION_1, DACL_SECURITY_INFORMATION, &text,
          nullptr)) {
    return "none";
  }
  std::string result =
      common::Utf16ToUtf8(reinterpret_cast<const char16_t*>(text));
  LocalFree(text);
  return result;
}

class ReplaceTargetWinTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = tests::NewTempDirectoryName("mirtalon_rt_");
    ASSERT_FALSE(dir_.empty());
    ASSERT_TRUE(CreateDirectoryW(W(Wide(dir_)), nullptr));
  }
  void TearDown() override {
    for (const char* name : {"plan.srj", "old.srj", "new.srj", "held.srj",
                             "link.srj", "temporary", "folder"}) {
      SetFileAttributesW(W(Wide(Path(name))), FILE_ATTRIBUTE_NORMAL);
      DeleteFileW(W(Wide(Path(name))));
      RemoveDirectoryW(W(Wide(Path(name))));
    }
    RemoveDirectoryW(W(Wide(dir_)));
  }

  std::string Path(const std::string& name) const { return dir_ + "\\" + name; }
  void Write(const std::string& name, DWORD attributes) {
    HANDLE file = CreateFileW(W(Wide(Path(name))), GENERIC_WRITE, 0, nullptr,
                              CREATE_ALWAYS, attributes, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, file) << name;
    DWORD done = 0;
    WriteFile(file, "old\r\n", 5, &done, nullptr);
    CloseHandle(file);
  }
  // A new file open as the save opens its temporary file: to change its
  // owner too, or, where that is refused, only its access list.
  HANDLE CreateTemporary(bool may_set_owner) const {
    return CreateFileW(
        W(Wide(Path("temporary"))),
        GENERIC_WRITE | WRITE_DAC | (may_set_owner ? WRITE_OWNER : 0), 0,
        nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  }
  void RemoveTemporary() const { DeleteFileW(W(Wide(Path("temporary")))); }
  // A save to plan.srj is refused with the create error of access denied,
  // and the old file stays.
  void ExpectSaveRefused() const {
    EXPECT_EQ(
        "EFCreateError: Unable to create file \"" + Path("plan.srj") +
            "\": " + files::SystemText(ERROR_ACCESS_DENIED),
        tests::ErrorOf([&] { tests::SaveFile(Path("plan.srj"), "new\r\n"); }));
    EXPECT_EQ("old\r\n", files::ReadFile(Path("plan.srj")));
  }

  std::string dir_;
};

TEST_F(ReplaceTargetWinTest, ReadOnlyAttributeRefusesTheSave) {
  Write("plan.srj", FILE_ATTRIBUTE_READONLY);
  Write("old.srj", FILE_ATTRIBUTE_HIDDEN);
  Write("held.srj", FILE_ATTRIBUTE_NORMAL);
  ASSERT_TRUE(CreateDirectoryW(W(Wide(Path("folder"))), nullptr));
  SetFileAttributesW(W(Wide(Path("folder"))), FILE_ATTRIBUTE_READONLY);
  // Held open by a program that shares it with nobody.
  HANDLE held = CreateFileW(W(Wide(Path("held.srj"))), GENERIC_READ, 0, nullptr,
                            OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, held);
  const bool wine_as_root = UnderWineAsRoot();
  static const struct {
    const char* name;
    files::SystemError want;
  } kCases[] = {
      {"plan.srj", ERROR_ACCESS_DENIED},
      {"old.srj", 0},
      {"missing.srj", 0},
      {"missing\\plan.srj", 0},  // the creation reports it
      {"folder", 0},             // the rename refuses a folder
      {"held.srj", 0},           // the rename waits for it
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.want, files::CheckReplaceable(Path(c.name)));
    // The probe alone: the read-only attribute refuses writing too.
    if (c.want == 0 || !wine_as_root) {
      EXPECT_EQ(c.want, files::ProbeWritable(Path(c.name)));
    }
  }
  CloseHandle(held);

  ExpectSaveRefused();
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES,
            GetFileAttributesW(W(Wide(Path("temporary")))));
  if (wine_as_root) {
    GTEST_SKIP() << "wine run as root opens a read-only file for writing: "
                    "the probe alone refuses nothing here";
  }
}

// A file whose access list denies the user writing is not replaced, even
// though the user may delete it.
TEST_F(ReplaceTargetWinTest, AccessListDenyingWritesRefusesTheSave) {
  Write("plan.srj", FILE_ATTRIBUTE_NORMAL);
  PSECURITY_DESCRIPTOR denying = nullptr;
  // Everyone may do anything but write the data (0x2, FILE_WRITE_DATA).
  ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(
      L"D:P(D;;0x2;;;WD)(A;;FA;;;WD)", SDDL_REVISION_1, &denying, nullptr));
  const bool set = SetFileSecurityW(W(Wide(Path("plan.srj"))),
                                    DACL_SECURITY_INFORMATION, denying) != 0;
  LocalFree(denying);
  if (!set || UnderWine()) {
    GTEST_SKIP() << "no access lists kept here (wine turns them into modes)";
  }
  EXPECT_EQ(static_cast<files::SystemError>(ERROR_ACCESS_DENIED),
            files::CheckReplaceable(Path("plan.srj")));
  ExpectSaveRefused();
}

TEST_F(ReplaceTargetWinTest, AttributesAndCreationTimePassOn) {
  Write("old.srj", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
  const FILETIME kCreated = {0x12345670u, 0x01D00000u};  // in 2014
  HANDLE old = CreateFileW(W(Wide(Path("old.srj"))), FILE_WRITE_ATTRIBUTES, 0,
                           nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, old);
  SetFileTime(old, &kCreated, nullptr, nullptr);
  CloseHandle(old);

  for (const bool may_set_owner : {true, false}) {
    SCOPED_TRACE(may_set_owner);
    HANDLE temporary = CreateTemporary(may_set_owner);
    ASSERT_NE(INVALID_HANDLE_VALUE, temporary);
    EXPECT_EQ(0u, files::PassOnAttributes(Path("old.srj"), temporary,
                                          may_set_owner, nullptr));
    BY_HANDLE_FILE_INFORMATION info;
    ASSERT_TRUE(GetFileInformationByHandle(temporary, &info));
    CloseHandle(temporary);
    RemoveTemporary();
    EXPECT_EQ(
        static_cast<DWORD>(FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM),
        info.dwFileAttributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                 FILE_ATTRIBUTE_READONLY));
    if (!UnderWine()) {
      EXPECT_EQ(kCreated.dwLowDateTime, info.ftCreationTime.dwLowDateTime);
      EXPECT_EQ(kCreated.dwHighDateTime, info.ftCreationTime.dwHighDateTime);
    }
  }
  if (UnderWine()) {
    GTEST_SKIP() << "wine keeps no creation time of a file";
  }
}

TEST_F(ReplaceTargetWinTest, NothingToPassOnFromAMissingFile) {
  HANDLE temporary = CreateTemporary(true);
  ASSERT_NE(INVALID_HANDLE_VALUE, temporary);
  EXPECT_EQ(0u, files::PassOnAttributes(Path("missing.srj"), temporary, true,
                                        nullptr));
  CloseHandle(temporary);
}

// An access list cut off from the folder's, as a user sets on a private
// timetable, passes on whole, whether or not the owner could be set.
TEST_F(ReplaceTargetWinTest, AccessListPassesOn) {
  Write("old.srj", FILE_ATTRIBUTE_NORMAL);
  PSECURITY_DESCRIPTOR wanted = nullptr;
  // Protected; the owner and the system may do anything, nobody else.
  ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(
      L"D:P(A;;FA;;;OW)(A;;FA;;;SY)", SDDL_REVISION_1, &wanted, nullptr));
  const bool set = SetFileSecurityW(W(Wide(Path("old.srj"))),
                                    DACL_SECURITY_INFORMATION, wanted) != 0;
  const std::string wanted_text = AccessListText(wanted);
  LocalFree(wanted);
  if (!set || UnderWine()) {
    GTEST_SKIP() << "no access lists kept here (wine turns them into modes)";
  }

  for (const bool may_set_owner : {true, false}) {
    SCOPED_TRACE(may_set_owner);
    HANDLE temporary = CreateTemporary(may_set_owner);
    ASSERT_NE(INVALID_HANDLE_VALUE, temporary);
    EXPECT_EQ(0u, files::PassOnAttributes(Path("old.srj"), temporary,
                                          may_set_owner, nullptr));
    CloseHandle(temporary);
    DWORD needed = 0;
    GetFileSecurityW(W(Wide(Path("temporary"))), DACL_SECURITY_INFORMATION,
                     nullptr, 0, &needed);
    std::string got(needed, '\0');
    ASSERT_TRUE(GetFileSecurityW(W(Wide(Path("temporary"))),
                                 DACL_SECURITY_INFORMATION, got.data(), needed,
                                 &needed));
    RemoveTemporary();
    EXPECT_EQ(wanted_text, AccessListText(got.data()));
  }
}

// A security descriptor that cannot be read is passed over only where the
// file system keeps none; one kept from the user refuses the save, which
// leaves the old output and nothing beside it.
TEST_F(ReplaceTargetWinTest, UnreadableSecurityRefusesTheSave) {
  static const struct {
    DWORD read_error;
    bool saved;
  } kCases[] = {
      {ERROR_ACCESS_DENIED, false},
      {ERROR_NOT_SUPPORTED, true},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.read_error);
    Write("plan.srj", FILE_ATTRIBUTE_NORMAL);
    tests::FaultPlan faults;
    faults.Fail(files::SaveStep::kReadSecurity, 1, c.read_error);
    EXPECT_EQ(c.saved ? "no error"
                      : "EFCreateError: Unable to create file \"" +
                            Path("plan.srj") +
                            "\": " + files::SystemText(c.read_error),
              tests::ErrorOf([&] {
                tests::SaveFile(Path("plan.srj"), "new\r\n", &faults);
              }));
    EXPECT_EQ(c.saved ? "new\r\n" : "old\r\n",
              files::ReadFile(Path("plan.srj")));
    int names = 0;
    for (const auto& entry :
         std::filesystem::directory_iterator(std::filesystem::u8path(dir_))) {
      static_cast<void>(entry);
      ++names;
    }
    EXPECT_EQ(1, names);
  }
}

TEST(PassesOverSecurity, OnlyWhereThereIsNone) {
  static const struct {
    DWORD read_error;
    bool volume_known;
    DWORD volume_flags;
    bool want;
  } kCases[] = {
      {ERROR_NOT_SUPPORTED, false, 0, true},
      {ERROR_ACCESS_DENIED, true, 0, true},  // a volume without access lists
      {ERROR_ACCESS_DENIED, true, FILE_PERSISTENT_ACLS, false},
      {ERROR_ACCESS_DENIED, false, 0, false},
      {ERROR_NOT_ENOUGH_MEMORY, true, FILE_PERSISTENT_ACLS, false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.read_error);
    EXPECT_EQ(c.want, files::PassesOverSecurity(c.read_error, c.volume_known,
                                                c.volume_flags));
  }
  // The probe refuses a user who may write the file but not read its
  // permissions, which the save would pass on.
  EXPECT_EQ(static_cast<unsigned long>(FILE_WRITE_DATA | READ_CONTROL),
            files::kProbeAccess);
}

// A link at the output leads the save to the file it names, which the save
// replaces or, when missing, creates.
TEST_F(ReplaceTargetWinTest, SymbolicLinksAreFollowed) {
  Write("old.srj", FILE_ATTRIBUTE_NORMAL);
  // Wine reports success and makes no link.
  const bool made =
      CreateSymbolicLinkW(W(Wide(Path("link.srj"))), L"old.srj",
                          SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE) != 0;
  const DWORD attributes = GetFileAttributesW(W(Wide(Path("link.srj"))));
  if (!made || attributes == INVALID_FILE_ATTRIBUTES ||
      (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
    GTEST_SKIP() << "symbolic links cannot be made here";
  }
  std::string file;
  EXPECT_EQ(0u, files::ResolveOutputPath(Path("link.srj"), &file));
  EXPECT_EQ(Path("old.srj"), file);
  tests::SaveFile(Path("link.srj"), "new\r\n");
  EXPECT_EQ("new\r\n", files::ReadFile(Path("old.srj")));
  EXPECT_NE(0u, GetFileAttributesW(W(Wide(Path("link.srj")))) &
                    FILE_ATTRIBUTE_REPARSE_POINT);
}

}  // namespace
