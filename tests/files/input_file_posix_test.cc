// tests/files/input_file_posix_test.cc: the input's folder and the input
// read in pieces, its own name followed under the rule for links in shared
// folders.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "common/error.h"
#include "files/input/folder.h"
#include "files/input/input_file.h"
#include "tests/as_user.h"
#include "tests/error_of.h"
#include "tests/read_file.h"
#include "tests/temp_directory.h"

namespace files {
namespace {

class InputFileTest : public tests::TempDirectoryTest {
 protected:
  InputFileTest() : TempDirectoryTest("mirtalon_in", 0755) {}
};

std::string OpenError(const std::string& path) {
  return tests::ErrorOf([&] { InputFile file(Folder(path), path); });
}

TEST_F(InputFileTest, FolderHasFile) {
  Write("file", "x");
  ASSERT_EQ(0, mkdir(Path("dir").c_str(), 0755));
  ASSERT_EQ(0, symlink("file", Path("link_to_file").c_str()));
  ASSERT_EQ(0, symlink("dir", Path("link_to_dir").c_str()));
  ASSERT_EQ(0, symlink("missing", Path("dangling").c_str()));
  ASSERT_EQ(0, mkfifo(Path("fifo").c_str(), 0644));
  // The reason is the error that opening the path as a file would give.
  static const struct {
    const char* name;
    int error;  // 0: it exists
  } kCases[] = {
      {"file", 0},          {"dir", EISDIR},
      {"link_to_file", 0},  {"link_to_dir", EISDIR},
      {"dangling", ENOENT}, {"missing", ENOENT},
      {"fifo", 0},          {"file/", ENOTDIR},
      {"file/x", ENOTDIR},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const Folder folder(Path(c.name));
    FileError why{-1, "untouched"};
    EXPECT_EQ(c.error == 0, folder.HasFile(Path(c.name), &why));
    EXPECT_EQ(c.error == 0 ? -1 : c.error, why.code);
    EXPECT_EQ(c.error == 0 ? "untouched" : std::strerror(c.error), why.text);
  }
  FileError why;
  EXPECT_FALSE(Folder("").HasFile("", &why));
  EXPECT_EQ(ENOENT, why.code);
  EXPECT_EQ("No such file or directory", why.text);
}

TEST_F(InputFileTest, KeepsEveryByte) {
  std::string bytes;
  for (int i = 0; i < 300000; ++i)
    bytes.push_back(static_cast<char>(i % 256));
  const std::vector<std::string> kContents = {"", std::string("a\0b\r\n", 5),
                                              bytes};
  for (const std::string& content : kContents) {
    SCOPED_TRACE(content.size());
    Write("in.roz", content);
    EXPECT_EQ(content, ReadFile(Path("in.roz")));
  }
}

TEST_F(InputFileTest, Errors) {
  Write("file", "x");
  EXPECT_EQ("EFOpenError: Unable to open file \"" + Path("missing.roz") +
                "\": No such file or directory",
            OpenError(Path("missing.roz")));
  EXPECT_EQ("EFOpenError: Unable to open file \"" + Path("file/x.roz") +
                "\": Not a directory",
            OpenError(Path("file/x.roz")));
  // A directory opens, and its failed read is the read error: not taken
  // for an empty file.
  EXPECT_EQ("EReadError: Stream read error",
            tests::ErrorOf([&] { ReadFile(dir_); }));
}

TEST_F(InputFileTest, SeeksBack) {
  Write("in.roz", "abcdef");
  InputFile file(Folder(Path("in.roz")), Path("in.roz"));
  char piece[4];
  ASSERT_EQ(4u, file.Read(piece, 4));
  ASSERT_TRUE(file.Seek(1));
  ASSERT_EQ(4u, file.Read(piece, 4));
  EXPECT_EQ("bcde", std::string(piece, 4));
}

// Links at the input's own name are followed, relative ones from their own
// folder, through chains and folders; a loop is the open error.
TEST_F(InputFileTest, LinksAtTheInputAreFollowed) {
  ASSERT_EQ(0, mkdir(Path("sub").c_str(), 0755));
  Write("sub/plan.roz", "plan");
  ASSERT_EQ(0, symlink("sub/plan.roz", Path("relative.roz").c_str()));
  ASSERT_EQ(0,
            symlink(Path("relative.roz").c_str(), Path("chain.roz").c_str()));
  ASSERT_EQ(0, symlink("../sub/plan.roz", Path("sub/up.roz").c_str()));
  ASSERT_EQ(0, symlink("loop.roz", Path("loop.roz").c_str()));
  EXPECT_EQ("plan", ReadFile(Path("relative.roz")));
  EXPECT_EQ("plan", ReadFile(Path("chain.roz")));
  EXPECT_EQ("plan", ReadFile(Path("sub/up.roz")));
  EXPECT_EQ("EFOpenError: Unable to open file \"" + Path("loop.roz") +
                "\": Too many levels of symbolic links",
            OpenError(Path("loop.roz")));
}

// A link planted at the input's name in a shared folder (sticky, writable
// by all) is followed only for its owner and the folder's, root included,
// whatever the kernel's own setting: what it leads to is never read for
// someone else. The input's name goes through the walker's rule.
TEST_F(InputFileTest, LinkPlantedAtTheInputInASharedFolder) {
  if (geteuid() != 0)
    GTEST_SKIP() << "planting a link of another user needs root";
  ASSERT_EQ(0, mkdir(Path("shared").c_str(), 01777));
  ASSERT_EQ(0, chmod(Path("shared").c_str(), 01777));
  ASSERT_EQ(0, mkdir(Path("private").c_str(), 0777));
  Write("private/secret.roz", "secret");
  ASSERT_EQ(0, chmod(Path("private/secret.roz").c_str(), 0644));
  ASSERT_EQ(0,
            symlink("../private/secret.roz", Path("shared/plan.roz").c_str()));
  ASSERT_EQ(0, lchown(Path("shared/plan.roz").c_str(), 4322, 4322));
  ASSERT_EQ(0,
            symlink("../private/secret.roz", Path("shared/own.roz").c_str()));
  const std::string refused = "EFOpenError: Unable to open file \"" +
                              Path("shared/plan.roz") + "\": Permission denied";
  auto read = [&](const char* name) {
    return tests::ErrorOf([&] { ReadFile(Path(name)); });
  };
  EXPECT_EQ(refused, read("shared/plan.roz"));
  EXPECT_EQ(refused,
            tests::AsUser(4002, {}, [&] { return read("shared/plan.roz"); }));
  EXPECT_EQ("no error",
            tests::AsUser(4322, {}, [&] { return read("shared/plan.roz"); }));
  // Root owns the folder: its own link is followed for anyone.
  EXPECT_EQ("no error",
            tests::AsUser(4002, {}, [&] { return read("shared/own.roz"); }));
}

}  // namespace
}  // namespace files
