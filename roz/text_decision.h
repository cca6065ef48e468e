// roz/text_decision.h: which text a ROZ file holds, and its lines as UTF-8.
#ifndef ROZ_TEXT_DECISION_H_
#define ROZ_TEXT_DECISION_H_

#include <cstddef>
#include <memory>
#include <string_view>

#include "common/utf.h"
#include "roz/line_buffer.h"

namespace roz {

/// The decision on a file's text. A byte order mark decides at the start:
/// UTF-16 (FF FE, FE FF) is decoded as it comes in, UTF-8 (EF BB BF) is
/// dropped. Any other file is UTF-8 when all of it is valid UTF-8 and
/// Windows-1250 otherwise; until a byte of 0x80 or above comes, the lines
/// read the same either way and the decision waits. From the first such
/// line on, the file is checked (a look-ahead, since its lines wait) until a
/// byte fails, which makes it Windows-1250, or its end, which makes it
/// UTF-8. A UTF-8 file read again after that is checked again as it
/// passes; from the first byte that fails on, its text is repaired.
class TextDecision {
 public:
  enum class Text { kUtf16, kUndecided, kUtf8, kCp1250 };

  /// Looks for a byte order mark at the start of the file, \a start (at
  /// least 3 bytes unless the file is shorter); returns how many bytes of
  /// it the mark takes.
  size_t Start(std::string_view start);

  Text text() const { return text_; }
  bool undecided() const { return text_ == Text::kUndecided; }
  void DecideCp1250() { text_ = Text::kCp1250; }

  /// The caller cannot feed again: the look-ahead keeps what it reads.
  void set_keeps_read_ahead(bool keep) { keeps_read_ahead_ = keep; }
  bool keeps_read_ahead() const { return keeps_read_ahead_; }

  /// Starts the look-ahead with \a held, the bytes held from the start of
  /// the provisional line on (of a line that was cut: \a cut_line, its kept
  /// part, and \a after, the bytes after its end; else \a cut_line empty).
  /// False when they already settle it (a byte failed).
  bool BeginLookAhead(std::string_view cut_line, std::string_view held);
  bool looking_ahead() const { return looking_ahead_; }
  /// Checks \a piece, read ahead; false once a byte fails (Windows-1250).
  bool LookAhead(std::string_view piece);
  /// The end of the file, reached by the look-ahead: it decides.
  void EndLookAhead();

  /// Bytes given in place of the file's own: UTF-16 decoded, or UTF-8
  /// repaired. Transform writes those of \a bytes at \a out (room for
  /// TransformRoom of them), Finish the end of the text (at most 9 bytes);
  /// both return the end of what was written.
  bool transforms() const { return utf16_ != nullptr || repair_ != nullptr; }
  /// Bytes of input that fit a room of \a room bytes of output.
  size_t InputFor(size_t room) const;
  char* Transform(std::string_view bytes, char* out);
  char* Finish(char* out);

  /// A UTF-8 file read again: its bytes are checked as they pass, and
  /// Recheck says false once one fails. Then StartRepair: from there the
  /// text goes through the repair.
  bool rechecks() const { return recheck_; }
  bool Recheck(std::string_view bytes);
  void StartRepair();

  /// \a raw, a line as held, read as the decided text: a line of
  /// Windows-1250 brought to UTF-8 (of a long line only the part \a cut
  /// keeps), any other given as it is. Valid until the next call;
  /// kLineSlack bytes after it may be read.
  std::string_view Decode(std::string_view raw, const LineCut* cut);

  size_t converted_capacity() const { return converted_capacity_; }

  /// Gives the buffers back.
  void Release();

 private:
  Text text_ = Text::kUndecided;
  bool keeps_read_ahead_ = false;
  bool looking_ahead_ = false;
  common::Utf8Check check_;
  // The check as it stood where the bytes held end: a file read again
  // goes on from there.
  common::Utf8Check at_resume_;
  bool recheck_ = false;
  std::unique_ptr<common::Utf16Decoder> utf16_;
  std::unique_ptr<common::Utf8Repair> repair_;
  // The last line brought from Windows-1250 to UTF-8.
  std::unique_ptr<char[]> converted_;
  size_t converted_capacity_ = 0;
};

}  // namespace roz

#endif  // ROZ_TEXT_DECISION_H_
