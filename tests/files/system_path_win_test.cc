// tests/files/system_path_win_test.cc: when a path gets the long "\\?\"
// form: by the length of its full path, so that a short relative name in a
// deep working folder gets it too.
#include "files/system_path_win.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "common/utf.h"
#include "files/save/atomic_file.h"
#include "tests/read_file.h"
#include "tests/save_faults.h"
#include "tests/temp_directory_win.h"

namespace {

const wchar_t* W(const std::u16string& text) {
  return reinterpret_cast<const wchar_t*>(text.c_str());
}

TEST(LongPathForm, Cases) {
  const std::u16string deep = u"C:\\" + std::u16string(240, u'a') + u"\\";
  // A full path of \a size characters in the folder above.
  const auto full_of = [&deep](size_t size) {
    return deep + std::u16string(size - deep.size(), u'b');
  };
  static_assert(MAX_PATH - 12 == 248);
  const struct {
    const char* name;
    std::u16string path;
    std::u16string full;
    std::u16string want;
  } kCases[] = {
      {"short", u"plan.srj", u"C:\\Rozklady\\plan.srj", u"plan.srj"},
      {"full path of 247", u"plan.srj", full_of(247), u"plan.srj"},
      {"full path of 248", u"plan.srj", full_of(248),
       u"\\\\?\\" + full_of(248)},
      {"full path of 260", u"..\\plan.srj", full_of(260),
       u"\\\\?\\" + full_of(260)},
      {"network path", u"plan.srj",
       u"\\\\serwer\\dzial\\" + std::u16string(240, u'c'),
       u"\\\\?\\UNC\\serwer\\dzial\\" + std::u16string(240, u'c')},
      {"long path, short full path",
       u"C:\\" + std::u16string(250, u'd') + u"\\..\\plan.srj", u"C:\\plan.srj",
       u"\\\\?\\C:\\plan.srj"},
      {"device namespace", u"\\\\.\\C:\\plan.srj",
       u"\\\\.\\" + full_of(260).substr(0, 256),
       u"\\\\?\\" + full_of(260).substr(0, 256)},
      {"long form already", u"\\\\?\\C:\\plan.srj", u"C:\\plan.srj",
       u"\\\\?\\C:\\plan.srj"},
      {"no full path", u"plan.srj", u"", u"plan.srj"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.want, files::LongPathForm(c.path, c.full));
  }
}

TEST(NativeForm, Cases) {
  const struct {
    std::u16string full;
    std::u16string want;
  } kCases[] = {
      {u"C:\\plany\\plan.srj", u"\\??\\C:\\plany\\plan.srj"},
      {u"\\\\?\\C:\\plany\\plan.srj", u"\\??\\C:\\plany\\plan.srj"},
      {u"\\\\.\\C:\\plany\\plan.srj", u"\\??\\C:\\plany\\plan.srj"},
      {u"\\\\serwer\\dzial\\plan.srj", u"\\??\\UNC\\serwer\\dzial\\plan.srj"},
      {u"\\\\?\\UNC\\serwer\\dzial\\plan.srj",
       u"\\??\\UNC\\serwer\\dzial\\plan.srj"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(common::Utf16ToUtf8(c.full));
    EXPECT_EQ(c.want, files::NativeForm(c.full));
  }
}

// The working folder is set deep enough for a short name to pass the
// classic limit. wine does not hold paths to that limit, so a save that
// works here shows only the form, not what Windows would refuse without it.
TEST(SystemPath, ShortNameInADeepWorkingFolder) {
  const std::u16string top =
      common::Utf8ToUtf16(tests::NewTempDirectoryName("mirtalon_sp_"));
  std::u16string deep = top;
  std::vector<std::u16string> folders = {deep};
  for (char16_t letter = u'a'; deep.size() < 270; ++letter) {
    deep += u"\\" + std::u16string(60, letter);
    folders.push_back(deep);
  }
  for (const std::u16string& folder : folders) {
    ASSERT_TRUE(CreateDirectoryW(W(u"\\\\?\\" + folder), nullptr));
  }
  wchar_t before[MAX_PATH + 1];
  ASSERT_NE(0u, GetCurrentDirectoryW(MAX_PATH + 1, before));
  const bool moved = SetCurrentDirectoryW(W(deep)) != 0;
  if (moved) {
    EXPECT_EQ(u"\\\\?\\" + deep + u"\\plan.srj", files::SystemPath("plan.srj"));
    tests::SaveFile("plan.srj", "deep\r\n");
    SetCurrentDirectoryW(before);
    EXPECT_EQ("deep\r\n",
              files::ReadFile(common::Utf16ToUtf8(deep) + "\\plan.srj"));
    DeleteFileW(W(u"\\\\?\\" + deep + u"\\plan.srj"));
  }
  for (auto folder = folders.rbegin(); folder != folders.rend(); ++folder) {
    RemoveDirectoryW(W(u"\\\\?\\" + *folder));
  }
  if (!moved) {
    GTEST_SKIP() << "no working folder past the classic limit here";
  }
}

}  // namespace
