// tests/roz/lines.h: a file held in memory fed to the reader as its caller
// would, and the lines the reader gives of it, for comparisons.
#ifndef TESTS_ROZ_LINES_H_
#define TESTS_ROZ_LINES_H_

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/want.h"
#include "roz/line_reader.h"

namespace roz {

/// A file in memory, handed out at most \a piece_size bytes at a time from
/// where the reader asks. It may change when it is fed again from an
/// earlier offset (another program writing it meanwhile).
class MemoryFile {
 public:
  explicit MemoryFile(std::string bytes, size_t piece_size = SIZE_MAX)
      : bytes_(std::move(bytes)), piece_size_(piece_size) {}

  /// From the first restart on, the file holds \a then.
  void ChangeOnRestart(std::string then) { then_ = std::move(then); }

  /// The next piece for \a want; empty at the end of the file.
  std::string_view Piece(const common::Want& want) {
    if (want.kind == common::Want::kRestart && ++restarts_ == 1 &&
        !then_.empty()) {
      bytes_ = then_;
    }
    const size_t at =
        static_cast<size_t>(std::min<uint64_t>(want.offset, bytes_.size()));
    const std::string_view piece =
        std::string_view(bytes_).substr(at, piece_size_);
    fed_ += piece.size();
    return piece;
  }

  int restarts() const { return restarts_; }
  /// Bytes handed out in all.
  size_t fed() const { return fed_; }

 private:
  std::string bytes_;
  std::string then_;
  size_t piece_size_;
  int restarts_ = 0;
  size_t fed_ = 0;
};

/// Feeds \a file to \a reader to its end and calls \a on_line with each
/// line, read under the encoding of the whole file. \a skip_blank: blank
/// lines are passed over where the reader can, as the converter does.
template <typename OnLine>
void ForEachLine(LineReader& reader, MemoryFile& file, OnLine on_line,
                 bool skip_blank = false) {
  bool settling = false;
  common::Want want;
  do {
    const std::string_view piece = file.Piece(want);
    if (piece.empty()) {
      reader.End();
    } else {
      reader.Feed(piece);
    }
    std::string_view line;
    for (;;) {
      if (settling) {
        if (!reader.Settled(line))
          break;
        settling = false;
      } else {
        if (skip_blank)
          reader.SkipBlankLines();
        if (!reader.Next(line))
          break;
        if (reader.provisional()) {
          reader.Settle();
          settling = true;
          continue;
        }
      }
      on_line(line);
    }
    want = reader.want();
  } while (!want.done());
}

/// Every line of \a file through \a reader.
inline std::vector<std::string> Lines(LineReader& reader, MemoryFile& file) {
  std::vector<std::string> lines;
  ForEachLine(reader, file,
              [&](std::string_view line) { lines.emplace_back(line); });
  return lines;
}

/// Every line of a file of \a bytes, fed at most \a piece_size bytes at a
/// time; \a keeps: the reader keeps what it reads ahead.
inline std::vector<std::string> ReadLines(std::string bytes,
                                          size_t piece_size = SIZE_MAX,
                                          bool keeps = false) {
  MemoryFile file(std::move(bytes), piece_size);
  LineReader reader;
  reader.set_keeps_read_ahead(keeps);
  return Lines(reader, file);
}

}  // namespace roz

#endif  // TESTS_ROZ_LINES_H_
