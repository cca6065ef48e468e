// srj/record_writer.h: record lines written straight into the document.
#ifndef SRJ_RECORD_WRITER_H_
#define SRJ_RECORD_WRITER_H_

#include <cassert>
#include <cstddef>
#include <cstring>
#include <string_view>

#include "srj/document.h"

namespace srj {

/// Bytes after a PaddedText that may be read along with it.
inline constexpr size_t kTextSlack = 32;

/// A text followed by at least kTextSlack bytes that may be read: such a
/// text is copied in whole steps of 32 bytes, without asking its length
/// first.
struct PaddedText {
  const char* data;
  size_t size;
};

namespace internal {

// Copies \a size bytes from \a from to \a out, reading and writing whole
// steps of 32 bytes; returns the end of the copy.
inline char* CopyPadded(char* out, const char* from, size_t size) {
#if defined(MIRTALON_PLAIN_ROUTINES)
  std::memcpy(out, from, size);
  return out + size;
#endif
  size_t i = 0;
  do {
    std::memcpy(out + i, from + i, 32);
    i += 32;
  } while (i < size);
  return out + size;
}

}  // namespace internal

/// Writes record lines into \a SRJ: columns, then properties, then the line
/// end. A record line is never built apart and copied: every piece goes
/// straight into the document's buffer, which has room for the \a most
/// bytes the writer was made for. Finish hands the lines to the document.
///
/// The room is the caller's sum and is not checked as the writer goes; a
/// build with assertions checks after every piece that it held.
class RecordWriter {
 public:
  RecordWriter(Document& SRJ, size_t most)
      : SRJ_(SRJ),
        begin_(SRJ.BeginWrite(most + kTextSlack)),
        out_(begin_),
        room_end_(begin_ + most) {}

  RecordWriter(const RecordWriter&) = delete;
  RecordWriter& operator=(const RecordWriter&) = delete;

  /// A column or any text, exactly.
  void Put(std::string_view text) {
    out_ = internal::CopyText(out_, text);
    CheckRoom();
  }
  void Put(PaddedText text) {
    out_ = internal::CopyPadded(out_, text.data, text.size);
    CheckRoom();
  }
  template <size_t N>
  void Put(const char (&text)[N]) {
    std::memcpy(out_, text, N - 1);
    out_ += N - 1;
    CheckRoom();
  }

  /// Adds "\tANAZWA=AWARTOSC" unless \a AWARTOSC is empty. Nothing is
  /// escaped. The property is written whole either way; an empty value
  /// only leaves the end where it was, so that no branch asks.
  template <size_t N>
  void PARAM(const char (&ANAZWA)[N], PaddedText AWARTOSC) {
    out_ = internal::PutProperty(out_, std::string_view(ANAZWA, N - 1),
                                 AWARTOSC.size, [AWARTOSC](char* to) {
                                   internal::CopyPadded(to, AWARTOSC.data,
                                                        AWARTOSC.size);
                                 });
    CheckRoom();
  }

  /// The same for a value given by the program, never empty.
  template <size_t N, size_t M>
  void PARAM(const char (&ANAZWA)[N], const char (&AWARTOSC)[M]) {
    static_assert(M > 1, "a fixed value is never empty");
    out_ = internal::PutProperty(
        out_, std::string_view(ANAZWA, N - 1), M - 1,
        [&AWARTOSC](char* to) { std::memcpy(to, AWARTOSC, M - 1); });
    CheckRoom();
  }

  /// The same for any value.
  void PARAM(std::string_view ANAZWA, std::string_view AWARTOSC) {
    out_ = internal::PutProperty(
        out_, ANAZWA, AWARTOSC.size(),
        [AWARTOSC](char* to) { internal::CopyText(to, AWARTOSC); });
    CheckRoom();
  }

  /// Ends the current line (CR LF).
  void EndLine() {
    out_[0] = '\r';
    out_[1] = '\n';
    out_ += 2;
    ++lines_;
    CheckRoom();
  }

  /// Where the writer began and where it stands.
  char* begin() const { return begin_; }
  char* out() const { return out_; }

  /// Moves the end back to \a out, dropping what was written after it.
  void Rewind(char* out) {
    out_ = out;
    CheckRoom();
  }

  /// Hands the lines written to the document.
  void Finish() { SRJ_.EndWrite(out_, lines_); }

 private:
  // A piece that ends past the room the writer was made for has written
  // into the slack, or past the buffer: the caller's sum is short.
  void CheckRoom() const {
    assert(out_ <= room_end_ && "record written past the room asked for");
  }

  Document& SRJ_;
  char* begin_;
  char* out_;
  [[maybe_unused]] char* room_end_;  // read by the check alone
  size_t lines_ = 0;
};

}  // namespace srj

#endif  // SRJ_RECORD_WRITER_H_
