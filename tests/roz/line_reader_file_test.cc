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
#include "common/want.h"
#include "convert/converter.h"
#include "files/input/folder.h"
#include "files/input/input_file.h"
#include "files/save/atomic_file.h"
#include "roz/line_reader.h"
#include "tests/list_directory.h"

namespace {

// A name in the temporary folder that no other run of these tests uses at
// the same time (two checkouts may be tested at once on one machine).
std::filesystem::path TempPath(const std::string& stem) {
  std::random_device random;
  return std::filesystem::temp_directory_path() /
         (stem + "_" + std::to_string(random()) + std::to_string(random()));
}

using Strings = std::vector<std::string>;

// Reads \a path a piece of at most 1000 bytes at a time (64 the first
// time), from where \a fed (a reader or converter) asks, each piece handed
// to \a take; after the first read the file is cut to \a keep bytes, as
// another program may do.
template <typename Fed, typename Take>
void ReadFile(const std::string& path, Fed& fed, Take take,
              size_t keep = SIZE_MAX) {
  files::InputFile input(files::Folder(path), path);
  bool cut = false;
  for (common::Want want; !want.done();) {
    if (want.kind == common::Want::kRestart) {
      ASSERT_TRUE(input.Seek(want.offset));
    }
    size_t room = 0;
    char* const data = fed.Buffer(&room);
    const size_t most = cut || keep == SIZE_MAX ? 1000 : 64;
    const size_t n = input.Read(data, room < most ? room : most);
    if (!cut && keep != SIZE_MAX) {
      std::filesystem::resize_file(path, keep);
      cut = true;
    }
    want = take(n);
  }
}

// The lines of the file \a path, cut to \a keep bytes after the first read.
Strings FileLines(const std::string& path, size_t keep = SIZE_MAX) {
  roz::LineReader reader;
  Strings lines;
  bool settling = false;
  ReadFile(
      path, reader,
      [&](size_t n) {
        if (n == 0) {
          reader.End();
        } else {
          reader.Filled(n);
        }
        std::string_view line;
        for (;;) {
          if (settling ? !reader.Settled(line) : !reader.Next(line))
            break;
          if (!settling && reader.provisional()) {
            reader.Settle();
            settling = true;
            continue;
          }
          settling = false;
          lines.emplace_back(line);
        }
        return reader.want();
      },
      keep);
  return lines;
}

std::string OpenError(const std::string& path) {
  try {
    files::InputFile input(files::Folder(path), path);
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
    EXPECT_EQ(c.want,
              FileLines(std::string(MIRTALON_TEST_DATA) + "/" + c.file));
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

TEST(LineReader, FileCutShortBetweenPieces) {
  const std::string path = (TempPath("mirtalon_cut") += ".roz").string();
  std::string bytes;
  for (int i = 0; i < 1000; ++i)
    bytes += "line " + std::to_string(i) + " \xB3\r\n";
  for (const size_t keep : {size_t{0}, size_t{500}, size_t{1500}}) {
    SCOPED_TRACE(keep);
    {
      std::ofstream out(path, std::ios::binary | std::ios::trunc);
      out << bytes;
    }
    const Strings lines = FileLines(path, keep);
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
    const std::string output_path = (dir / "in.srj").string();
    files::AtomicFile output(output_path, files::Folder(output_path));
    convert::Converter converter;
    converter.document().StreamTo(&output);
    try {
      ReadFile(
          path, converter,
          [&](size_t n) {
            return n == 0 ? converter.End() : converter.Filled(n);
          },
          10 * (line.size() + 2) + 20);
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
