// tests/files/input_file_posix_test.cc: reading a file in pieces.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "common/error.h"
#include "files/input_file.h"
#include "tests/error_of.h"
#include "tests/read_file.h"
#include "tests/temp_directory.h"

namespace files {
namespace {

class InputFileTest : public tests::TempDirectoryTest {
 protected:
  InputFileTest() : TempDirectoryTest("mirtalon_in", 0700) {}
};

std::string OpenError(const std::string& path) {
  return tests::ErrorOf([&] { InputFile file(path); });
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
  InputFile file(Path("in.roz"));
  char piece[4];
  ASSERT_EQ(4u, file.Read(piece, 4));
  ASSERT_TRUE(file.Seek(1));
  ASSERT_EQ(4u, file.Read(piece, 4));
  EXPECT_EQ("bcde", std::string(piece, 4));
}

}  // namespace
}  // namespace files
