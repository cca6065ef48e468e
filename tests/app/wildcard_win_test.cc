// tests/app/wildcard_win_test.cc: the file names of Windows for the
// expansion of patterns, run under wine or on Windows: which entries of a
// folder count, and how names compare.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <string>
#include <vector>

#include "app/base/command_line.h"
#include "app/base/wildcard.h"
#include "common/utf.h"
#include "tests/temp_directory_win.h"

namespace {

using Strings = std::vector<std::string>;

std::u16string Wide(const std::string& utf8) {
  return common::Utf8ToUtf16(utf8);
}
const wchar_t* W(const std::u16string& text) {
  return reinterpret_cast<const wchar_t*>(text.c_str());
}

// "Łódź.roz", in UTF-8.
const char kLodz[] =
    "\xC5\x81\xC3\xB3"
    "d\xC5\xBA.roz";
const char* const kFiles[] = {"a.roz", "B.ROZ", "_x.roz",
                              "h.roz", "s.roz", kLodz};

// A folder of files a.roz, B.ROZ, _x.roz and Łódź.roz; a folder d.roz; a
// hidden h.roz and a system s.roz.
class SystemFileNamesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = tests::NewTempDirectoryName("mirtalon_wildcard_");
    ASSERT_FALSE(dir_.empty());
    ASSERT_TRUE(CreateDirectoryW(W(Wide(dir_)), nullptr));
    ASSERT_TRUE(CreateDirectoryW(W(Wide(Path("d.roz"))), nullptr));
    for (const std::string name : kFiles) {
      const HANDLE file =
          CreateFileW(W(Wide(Path(name))), GENERIC_WRITE, 0, nullptr,
                      CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
      ASSERT_NE(INVALID_HANDLE_VALUE, file) << name;
      CloseHandle(file);
    }
    ASSERT_TRUE(
        SetFileAttributesW(W(Wide(Path("h.roz"))), FILE_ATTRIBUTE_HIDDEN));
    ASSERT_TRUE(
        SetFileAttributesW(W(Wide(Path("s.roz"))), FILE_ATTRIBUTE_SYSTEM));
  }

  void TearDown() override {
    for (const std::string name : kFiles) {
      SetFileAttributesW(W(Wide(Path(name))), FILE_ATTRIBUTE_NORMAL);
      DeleteFileW(W(Wide(Path(name))));
    }
    RemoveDirectoryW(W(Wide(Path("d.roz"))));
    RemoveDirectoryW(W(Wide(dir_)));
  }

  std::string Path(const std::string& name) const { return dir_ + "\\" + name; }

  // The arguments \a typed gives, typed after the quoted folder and "\".
  Strings Expand(const std::string& typed) const {
    return app::base::ExpandWildcards(
        app::base::SplitCommandLineItems("\"" + dir_ + "\"\\" + typed),
        app::base::SystemFileNames());
  }

  std::string dir_;
};

TEST_F(SystemFileNamesTest, OnlyVisibleFiles) {
  std::vector<std::u16string> names =
      app::base::SystemFileNames().Files(dir_ + "\\");
  std::sort(names.begin(), names.end());
  EXPECT_EQ(
      (std::vector<std::u16string>{u"B.ROZ", u"_x.roz", u"a.roz", Wide(kLodz)}),
      names);
  // The folder part as typed, with "/" as well.
  EXPECT_EQ(4u, app::base::SystemFileNames().Files(dir_ + "/").size());
  EXPECT_TRUE(app::base::SystemFileNames().Files(Path("missing\\")).empty());
}

TEST_F(SystemFileNamesTest, LettersCompareAsWindowsComparesNames) {
  const app::base::FileNames& names = app::base::SystemFileNames();
  EXPECT_EQ(0, names.Compare(u"plan.roz", u"PLAN.ROZ"));
  EXPECT_EQ(0, names.Compare(Wide("\xC5\x82\xC3\xB3"
                                  "d\xC5\xBA"),
                             Wide("\xC5\x81\xC3\x93"
                                  "D\xC5\xB9")));
  EXPECT_NE(0, names.Compare(u"a", u"B"));
  EXPECT_NE(0, names.Compare(u"post2", u"post02"));
}

// Names as Explorer lists them: case ignored, digits compared as numbers,
// signs before letters.
TEST_F(SystemFileNamesTest, OrderAsExplorerShowsNames) {
  const app::base::FileNames& names = app::base::SystemFileNames();
  const std::u16string kOrdered[] = {u"_x.roz",     u"a.roz",     u"B.ROZ",
                                     u"c.roz",      u"post2.roz", u"Post10.roz",
                                     u"post100.roz"};
  for (size_t i = 0; i + 1 < std::size(kOrdered); ++i) {
    SCOPED_TRACE(common::Utf16ToUtf8(kOrdered[i]));
    EXPECT_GT(0, names.Order(kOrdered[i], kOrdered[i + 1]));
    EXPECT_LT(0, names.Order(kOrdered[i + 1], kOrdered[i]));
  }
  EXPECT_EQ(0, names.Order(u"plan.roz", u"PLAN.ROZ"));
}

TEST_F(SystemFileNamesTest, Expansion) {
  const std::string folder = dir_ + "\\";
  EXPECT_EQ((Strings{folder + "_x.roz", folder + "a.roz", folder + "B.ROZ",
                     folder + kLodz}),
            Expand("*"));
  EXPECT_EQ((Strings{folder + "a.roz", folder + "B.ROZ"}), Expand("?.roz"));
  EXPECT_EQ((Strings{folder + kLodz}), Expand("\xC5\x82*"));  // "ł*"
  EXPECT_EQ((Strings{folder + "h*"}), Expand("h*"));
  EXPECT_EQ((Strings{folder + "d.*"}), Expand("d.*"));
  // The "?" of the long form is none.
  const std::string long_folder = "\\\\?\\" + folder;
  EXPECT_EQ((Strings{long_folder + "a.roz", long_folder + "B.ROZ"}),
            app::base::ExpandWildcards(app::base::SplitCommandLineItems(
                                           "\"" + long_folder + "\"?.roz"),
                                       app::base::SystemFileNames()));
}

}  // namespace
