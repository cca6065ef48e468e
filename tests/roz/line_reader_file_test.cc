// tests/roz/line_reader_file_test.cc: the reader on files on the disk,
// among them files that another program cuts short while they are read.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "common/error.h"
#include "convert/converter.h"
#include "files/input/folder.h"
#include "files/input/input_file.h"
#include "files/save/atomic_file.h"
#include "roz/line_reader.h"
#include "tests/list_directory.h"
#include "tests/roz/lines.h"

namespace {

// A name in the temporary folder that no other run of these tests uses at
// the same time (two checkouts may be tested at once on one machine).
std::filesystem::path TempPath(const std::string& stem) {
  std::random_device random;
  return std::filesystem::temp_directory_path() /
         (stem + "_" + std::to_string(random()) + std::to_string(random()));
}

using Strings = std::vector<std::string>;

std::string OpenError(const std::string& path) {
  try {
    roz::LineReader reader(
        std::make_unique<files::InputFile>(files::Folder(path), path));
  } catch (const common::AppError& e) {
    return e.kind() + ": " + e.what();
  }
  return "no error";
}

TEST(LineReader, ReadsDecodesAndRepairsFiles) {
  static const struct {
    const char* file;
    Strings want;
  } kCases[] = {
      {"utf16le_bom_two_lines.roz", {"\xC5\x81", "\xE4\xB8\xAD"}},
      {"cp1250_two_lines.roz", {"info Krak\xC3\xB3w", "1 \xC5\x82"}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.file);
    const std::string path = std::string(MIRTALON_TEST_DATA) + "/" + c.file;
    roz::LineReader reader(
        std::make_unique<files::InputFile>(files::Folder(path), path));
    EXPECT_EQ(c.want, roz::Lines(reader));
  }
}

TEST(LineReader, MissingFile) {
  const std::string path = std::string(MIRTALON_TEST_DATA) + "/no_such.roz";
  const std::string want =
      "EFOpenError: Unable to open file \"" + path + "\": ";
#ifdef _WIN32
  // The system's text is the platform's own.
  EXPECT_EQ(want, OpenError(path).substr(0, want.size()));
#else
  EXPECT_EQ(want + "No such file or directory", OpenError(path));
#endif
}

// A file that another program cuts short while it is read.
class ShrinkingFile : public files::InputFile {
 public:
  ShrinkingFile(const std::string& path, size_t keep)
      : InputFile(files::Folder(path), path), path_(path), keep_(keep) {}

  size_t Read(char* data, size_t size) override {
    const size_t n = InputFile::Read(data, size < 1000 ? size : 1000);
    if (!cut_) {
      std::filesystem::resize_file(path_, keep_);
      cut_ = true;
    }
    return n;
  }

 private:
  std::string path_;
  size_t keep_;
  bool cut_ = false;
};

TEST(LineReader, FileCutShortBetweenPieces) {
  const std::string path =
      (TempPath("mirtalon_cut") += ".roz").string();
  std::string bytes;
  for (int i = 0; i < 1000; ++i)
    bytes += "line " + std::to_string(i) + " \xB3\r\n";
  for (const size_t keep : {size_t{0}, size_t{500}, size_t{1500}}) {
    SCOPED_TRACE(keep);
    {
      std::ofstream out(path, std::ios::binary | std::ios::trunc);
      out << bytes;
    }
    roz::LineReader reader(std::make_unique<ShrinkingFile>(path, keep));
    const Strings lines = roz::Lines(reader);
    // What was read before the cut, and whatever is left of the file after
    // it; every line whole up to the last.
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ("line 0 \xC5\x82", lines[0]);
    EXPECT_LE(lines.size(), 1000u);
  }
  std::filesystem::remove(path);
}

// Cut in the middle of a train line, the file fails with that line's report
// and leaves no temporary file beside its output.
TEST(LineReader, ConversionOfAFileCutShortLeavesNoTemporaryFile) {
  const std::filesystem::path dir = TempPath("mirtalon_cut");
  std::filesystem::create_directories(dir);
  const std::string path = (dir / "in.roz").string();
  std::string line = "0";
  for (int i = 1; i < 47; ++i)
    line += " 0";
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    for (int i = 0; i < 100; ++i)
      out << line << "\r\n";
  }
  std::string report;
  {
    roz::LineReader reader(
        std::make_unique<ShrinkingFile>(path, 10 * (line.size() + 2) + 20));
    const std::string output_path = (dir / "in.srj").string();
    files::AtomicFile output(output_path, files::Folder(output_path));
    convert::Converter converter;
    converter.document().StreamTo(&output);
    try {
      converter.ConvertLines(reader);
      output.Commit();
    } catch (const common::AppError& e) {
      report = e.kind() + ": " + e.what() + " (line " +
               std::to_string(e.input_line()) + ")";
    }
  }
  EXPECT_EQ("EStringListError: List index (10) out of bounds (line 11)",
            report);
  EXPECT_EQ(Strings{"in.roz"}, tests::ListDirectory(dir.string()));
  std::filesystem::remove_all(dir);
}

}  // namespace
