// roz/line_buffer.h: the bytes of a file held until their lines are whole.
#ifndef ROZ_LINE_BUFFER_H_
#define ROZ_LINE_BUFFER_H_

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "common/utf.h"

namespace roz {

/// Bytes after every line handed out that may be read (what they hold is
/// not said): the converter copies values in whole steps.
inline constexpr size_t kLineSlack = 32;

/// How much of an over-long line is needed, a rule the reader is given.
class LineCut {
 public:
  virtual ~LineCut() = default;

  /// The end, from the start of \a text (the start of a line), of the part
  /// that is needed; npos when \a text does not hold all of it. Bytes
  /// after that part must not change how it reads.
  virtual size_t KeptEnd(std::string_view text) const = 0;
};

/// One buffer, reused, that holds the unfinished line and the bytes after
/// it, and hands out each line once its break is in. It grows only for a
/// line longer than it: a line too long for it is kept only as far as the
/// LineCut rule says (the rest of it is dropped as it comes) when the rule
/// finds that part.
class LineBuffer {
 public:
  /// Bytes taken at a time, once the file has proved that long.
  static constexpr size_t kPieceSize = size_t{1} << 20;
  /// Size at the start, so that a short file costs a few kilobytes: once
  /// the bytes taken reach it, the buffer takes kPieceSize.
  static constexpr size_t kFirstCapacity = size_t{16} << 10;
  /// Room there always is for bytes decoded into the buffer.
  static constexpr size_t kLeastRoom = 64;

  explicit LineBuffer(const LineCut* cut) : cut_rule_(cut) {}

  /// Where the next bytes go, after moving the unfinished line to the front
  /// and growing when the room is short; \a *room is set to the room (at
  /// least kLeastRoom). Valid until the next call of a member.
  char* Room(size_t* room);

  /// Keeps \a size bytes written at Room.
  void Append(size_t size) {
    end_ += size;
    taken_ += size;
  }

  /// Takes \a size bytes back from the end, as far as \a end() - \a size
  /// (not into the line handed out last, nor before the cut of a long line).
  void Truncate(size_t size) {
    end_ -= size;
    scan_ = scan_ < end_ ? scan_ : end_;
  }

  /// The bytes held that may still be taken back: after the line handed out
  /// last, and of a line being cut, only those before its cut.
  std::string_view open() const;

  /// The input has ended: Next hands out the unfinished line as the last.
  void set_ended() { ended_ = true; }

  /// The next line, \a line as held; false when the bytes held complete no
  /// more (at the end: when none is left).
  bool Next(std::string_view& line);

  /// True when the bytes held (one or more) end without a line break and
  /// the buffer cannot take a byte more without growing.
  bool full() const { return end_ - pos_ + kLeastRoom > capacity_; }

  /// Passes over lines that hold nothing but spaces, in whole blocks,
  /// counting them; false when more bytes are needed to go on.
  bool SkipBlankLines();

  /// Passes over an LF that follows a line ended by CR; false when it waits
  /// for the next byte to tell.
  bool TakeLineFeed();

  /// The bytes of a cut line dropped so far are checked as UTF-8 while
  /// \a on. dropped_valid(): none of them failed, nor was a character left
  /// open at the end of the line.
  void set_check_dropped(bool on) { check_dropped_ = on; }
  bool dropped_valid() const { return dropped_valid_; }

  /// The line handed out last was cut (its bytes after the cut dropped).
  bool cut_line() const { return cut_line_; }

  /// The bytes held after the line handed out last.
  std::string_view rest() const {
    return std::string_view(buffer_.get() + pos_, end_ - pos_);
  }

  int64_t number() const { return number_; }
  size_t capacity() const { return capacity_; }

  /// Gives the buffer back.
  void Release();

 private:
  static constexpr size_t kNoCut = SIZE_MAX;

  void Grow();
  void TryCut();
  void DropTail(size_t end);

  const LineCut* cut_rule_;
  // Kept in malloc's memory so that growing for a long line can move its
  // pages rather than copy them.
  struct Free {
    void operator()(char* p) const { std::free(p); }
  };
  std::unique_ptr<char, Free> buffer_;
  size_t capacity_ = 0;
  // [pos_, end_) is not handed out yet; the search for a break resumes at
  // scan_.
  size_t pos_ = 0;
  size_t end_ = 0;
  size_t scan_ = 0;
  uint64_t taken_ = 0;  // bytes appended in all
  bool ended_ = false;
  bool skip_lf_ = false;  // the last line ended with a CR: an LF goes with it
  int64_t number_ = 0;

  // A line too long for the buffer is kept only up to cut_; the bytes after
  // it are dropped as they come (checked while check_dropped_).
  size_t cut_ = kNoCut;
  bool cut_line_ = false;
  bool check_dropped_ = false;
  bool dropped_valid_ = true;
  common::Utf8Check dropped_check_;
};

}  // namespace roz

#endif  // ROZ_LINE_BUFFER_H_
