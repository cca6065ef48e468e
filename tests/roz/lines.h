// tests/roz/lines.h: the lines of a file as the reader gives them, for
// comparisons.
#ifndef TESTS_ROZ_LINES_H_
#define TESTS_ROZ_LINES_H_

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/byte_source.h"
#include "roz/line_reader.h"

namespace roz {

/// A reader of \a bytes, handed to it at most \a piece_size at a time.
inline std::unique_ptr<LineReader> ReaderOf(std::string bytes,
                                            size_t piece_size = SIZE_MAX) {
  return std::make_unique<LineReader>(
      std::make_unique<common::MemorySource>(std::move(bytes), piece_size));
}

/// Every line of \a reader, each read under the encoding of the whole file.
inline std::vector<std::string> Lines(LineReader& reader) {
  std::vector<std::string> lines;
  std::string_view line;
  while (reader.Next(line)) {
    if (reader.provisional())
      line = reader.Settle();
    lines.emplace_back(line);
  }
  return lines;
}

/// Every line of a file of \a bytes.
inline std::vector<std::string> ReadLines(std::string bytes,
                                          size_t piece_size = SIZE_MAX) {
  return Lines(*ReaderOf(std::move(bytes), piece_size));
}

}  // namespace roz

#endif  // TESTS_ROZ_LINES_H_
