// roz/line_reader.h: reading a ROZ file a line at a time.
#ifndef ROZ_LINE_READER_H_
#define ROZ_LINE_READER_H_

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "common/byte_source.h"
#include "common/utf.h"
#include "roz/tokenizer.h"

namespace roz {

/// Reads a ROZ file through a bounded buffer and hands out its lines as
/// UTF-8, each as soon as its end has been read. CR LF, a lone CR and a
/// lone LF each end one line (so LF CR gives an empty line between); a
/// break at the very end gives no empty last line; NUL and every other byte
/// are line content.
///
/// The text: after FF FE or FE FF the UTF-16 text is decoded; after EF BB BF
/// the mark is dropped. A file without a UTF-16 mark is UTF-8 when all of it
/// (after the mark) is valid UTF-8, and Windows-1250 otherwise, every line
/// of it. That is settled only when a line holds a byte of 0x80 or above:
/// until then, every line reads the same either way.
///
/// Settling reads the rest of the file ahead and sets it back. When that
/// read reached the end, the file ends there for the reader: bytes added
/// later are not read. The bytes of a UTF-8 file read again are checked as
/// they pass, since the file may have changed meanwhile: from the first
/// that fails on, every byte that begins no valid character gives U+FFFD.
/// The lines are valid UTF-8 whatever happens to the file. A read that
/// fails throws the read error (common::ByteSource).
class LineReader {
 public:
  /// Bytes asked of the file at a time.
  static constexpr size_t kPieceSize = size_t{1} << 20;

  /// Bytes after every line handed out that may be read (what they hold is
  /// not said): the converter copies values in whole steps.
  static constexpr size_t kLineSlack = 32;

  /// Reads the bytes of \a source.
  explicit LineReader(std::unique_ptr<common::ByteSource> source);

  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;
  ~LineReader();

  /// The next line; false at the end of the file. The view stays valid
  /// until the next call of a member.
  bool Next(std::string_view& line);

  /// Passes over lines that hold nothing but spaces, at least where they
  /// come many in a row, counting them. Optional: Next hands them out too.
  void SkipBlankLines();

  /// Hands out a long line only as far as its first \a count values (its
  /// values are the same either way): a line too long for the buffer is
  /// kept only that far and the rest of it passed over (still checked for
  /// the encoding while that is open), and a long line of Windows-1250 is
  /// converted only that far. By default lines are handed out whole.
  void set_values_needed(size_t count) { values_needed_ = count; }

  /// Number (from 1) of the line handed out last.
  int64_t number() const { return number_; }

  /// True when the line handed out last holds a byte of 0x80 or above and
  /// the encoding of the file is not settled yet: the line is then given
  /// as read, which is its UTF-8 reading.
  bool provisional() const { return provisional_; }

  /// Settles the encoding (reading ahead through the rest of the file when
  /// needed) and returns the line handed out last as it then reads.
  std::string_view Settle();

  /// Closes the file and gives the buffers back.
  void Close();

  /// Sizes of the reused buffers, for tests.
  size_t buffer_capacity() const { return capacity_; }
  size_t converted_capacity() const { return converted_capacity_; }

 private:
  enum class Text { kUtf16, kUndecided, kUtf8, kCp1250 };

  void Start();
  bool Fill();
  void Grow();
  size_t ReadSource(char* data, size_t size);
  bool Recheck(std::string_view piece);
  void StartRepair(size_t read);
  void TakeLineFeed();
  // The end of the first values_needed_ values of \a text, from its start;
  // npos when it holds fewer or no number of values is asked for.
  size_t ValuesEnd(std::string_view text);
  void TryCut();
  void DropTail(size_t end);
  std::string_view Decode(std::string_view raw);

  std::unique_ptr<common::ByteSource> source_;
  bool started_ = false;
  bool end_of_file_ = false;
  Text text_ = Text::kUndecided;

  // The buffer: [pos_, end_) is not handed out yet; FindBreak resumes at
  // scan_.
  // Kept in malloc's memory so that growing for a long line can move its
  // pages rather than copy them.
  struct Free {
    void operator()(char* p) const { std::free(p); }
  };
  std::unique_ptr<char, Free> buffer_;
  size_t capacity_ = 0;
  size_t pos_ = 0;
  size_t end_ = 0;
  size_t scan_ = 0;
  bool skip_lf_ = false;  // the last line ended with a CR: an LF goes with it

  int64_t number_ = 0;
  std::string_view raw_line_;  // the last line as read
  bool provisional_ = false;

  // A line too long for the buffer whose values needed are all in it is
  // kept only up to cut_; the bytes after it are dropped as they are read.
  // While the encoding is open they go through tail_check_: a byte there
  // that is not UTF-8 settles the file as Windows-1250 at once. cut_line_:
  // the last line handed out was cut.
  static constexpr size_t kNoCut = SIZE_MAX;
  size_t cut_ = kNoCut;
  bool cut_line_ = false;
  common::Utf8Check tail_check_;
  // UTF-16 text is read into pieces_ and decoded into the buffer.
  std::unique_ptr<common::Utf16Decoder> utf16_;
  std::unique_ptr<char[]> pieces_;

  size_t values_needed_ = SIZE_MAX;
  TokenList values_;

  // The last line brought from Windows-1250 to UTF-8.
  std::unique_ptr<char[]> converted_;
  size_t converted_capacity_ = 0;

  // Bytes read ahead from a source that cannot go back, and how many of
  // them were handed on already; where the source stands.
  std::string held_;
  size_t held_pos_ = 0;
  uint64_t offset_ = 0;

  // Where the file ends for this run, once the look-ahead has found its end.
  uint64_t limit_ = UINT64_MAX;
  // A UTF-8 file read again after the look-ahead: recheck_ while its bytes
  // are checked as they pass, repair_ from the first that fails on (what is
  // left then is read into pieces_ and repaired into the buffer).
  bool recheck_ = false;
  common::Utf8Check recheck_state_;
  std::unique_ptr<common::Utf8Repair> repair_;
};

}  // namespace roz

#endif  // ROZ_LINE_READER_H_
