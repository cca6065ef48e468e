// srj/document.h: the SRJ output document and the property list.
#ifndef SRJ_DOCUMENT_H_
#define SRJ_DOCUMENT_H_

#include <cstddef>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

#include "common/byte_sink.h"

namespace srj {

namespace internal {

// Moves the first \a size bytes of \a data into a new buffer of at least
// \a needed bytes (twice that, so that growing is rare) and sets \a capacity.
void GrowBuffer(std::unique_ptr<char[]>& data, size_t size, size_t& capacity,
                size_t needed);

// Copies \a n bytes, out of line: longer values are rare.
[[gnu::noinline]] char* CopyLongText(char* out, const char* from, size_t n);

// Copies \a text to \a out; returns the end of the copy. Values and parts
// of lines are mostly a few bytes long: those are copied with at most two
// overlapping moves of a fixed size each, without a call.
inline char* CopyText(char* out, std::string_view text) {
  const char* from = text.data();
  const size_t n = text.size();
  if (n >= 8) {
    if (n <= 16) {
      std::memcpy(out, from, 8);
      std::memcpy(out + n - 8, from + n - 8, 8);
    } else {
      return CopyLongText(out, from, n);
    }
  } else if (n >= 4) {
    std::memcpy(out, from, 4);
    std::memcpy(out + n - 4, from + n - 4, 4);
  } else if (n >= 2) {
    std::memcpy(out, from, 2);
    std::memcpy(out + n - 2, from + n - 2, 2);
  } else if (n == 1) {
    *out = *from;
  }
  return out + n;
}

// The rule of every property, in one place: "\tANAZWA=" and the value
// are written at \a out whatever the value, and kept only when the value
// (of \a value_size bytes) is not empty, so that no branch asks.
// \a copy_value(to) writes the value at to. Returns the end of what is
// kept. The room for the whole property, and for what \a copy_value
// writes past the value, is the caller's.
template <typename CopyValue>
inline char* PutProperty(char* out, std::string_view ANAZWA, size_t value_size,
                         CopyValue copy_value) {
  const size_t n = ANAZWA.size();
  out[0] = '\t';
  std::memcpy(out + 1, ANAZWA.data(), n);
  out[n + 1] = '=';
  copy_value(out + n + 2);
  const size_t keep = size_t{0} - size_t{value_size != 0};
  return out + ((n + 2 + value_size) & keep);
}

}  // namespace internal

/// First line of every SRJ file.
inline constexpr std::string_view kVersionLine = "wersja mrj 1 utf8 tab 0";

/// The SRJ document. Lines are only appended; the document is kept in its
/// saved form (every line followed by CR LF) in one growing buffer, or, once
/// it streams to a file, handed on to that file in pieces as it grows.
class Document {
 public:
  /// A new document: the version line and an empty line.
  Document();

  /// Appends one line made of \a parts written one after another.
  void AppendLine(std::initializer_list<std::string_view> parts) {
    // The line is measured first: one capacity check for the whole line.
    size_t size = 2;
    for (std::string_view part : parts) {
      size += part.size();
    }
    if (size_ + size > capacity_) {
      Grow(size_ + size);
    }
    char* out = data_.get() + size_;
    for (std::string_view part : parts) {
      out = internal::CopyText(out, part);
    }
    out[0] = '\r';
    out[1] = '\n';
    size_ += size;
    ++line_count_;
    if (sink_ != nullptr && size_ >= kPieceSize) {
      Flush();
    }
  }
  void AppendLine(std::string_view line) { AppendLine({line}); }

  /// From now on hands the text to \a sink in pieces of about a megabyte;
  /// the document then holds only what has not been handed on yet. A
  /// failure is the sink's: thrown by Write, or kept until the sink is
  /// completed.
  void StreamTo(common::ByteSink* sink);

  /// Hands what is left to the sink given to StreamTo.
  void Flush();

  /// Room past the bytes asked of BeginWrite that a writer may fill with
  /// bytes it does not keep.
  static constexpr size_t kWriteSlack = 64;

  /// Where the next bytes go, with room for \a most bytes and kWriteSlack
  /// more. Valid until EndWrite or another change of the document.
  char* BeginWrite(size_t most) {
    if (size_ + most + kWriteSlack > capacity_) {
      Grow(size_ + most + kWriteSlack);
    }
    return data_.get() + size_;
  }

  /// Keeps the bytes written from BeginWrite up to \a end, which hold
  /// \a lines whole lines.
  void EndWrite(const char* end, size_t lines) {
    size_ = static_cast<size_t>(end - data_.get());
    line_count_ += lines;
    if (sink_ != nullptr && size_ >= kPieceSize) {
      Flush();
    }
  }

  /// Makes room for about \a bytes of text, so that a large document does
  /// not move while it grows.
  void Reserve(size_t bytes) {
    if (bytes > capacity_) {
      Grow(bytes);
    }
  }

  size_t line_count() const { return line_count_; }

  /// The bytes of the saved file (when streaming: those not handed on yet).
  /// Valid until the next change of the document.
  std::string_view text() const { return std::string_view(data_.get(), size_); }

 private:
  // Pieces handed to the file: large enough for few writes, small enough to
  // stay in the cache and to keep the memory of the run small.
  static constexpr size_t kPieceSize = size_t{1} << 20;

  // Makes room for at least \a needed bytes, keeping the text.
  void Grow(size_t needed);

  // The text is kept in a buffer of its own rather than a std::string:
  // growing a string fills the new bytes before they are written.
  std::unique_ptr<char[]> data_;
  size_t size_ = 0;
  size_t capacity_ = 0;
  size_t line_count_ = 0;
  common::ByteSink* sink_ = nullptr;
};

/// The property list `S`: the tail of the record line being built, each
/// property a tab, the key, "=" and the value. Reused from line to line.
class PropertyList {
 public:
  void Clear() { size_ = 0; }

  /// Adds "\tANAZWA=AWARTOSC" unless \a AWARTOSC is empty. Nothing is
  /// escaped.
  void PARAM(std::string_view ANAZWA, std::string_view AWARTOSC) {
    const size_t needed = size_ + ANAZWA.size() + AWARTOSC.size() + 2;
    if (needed > capacity_) {
      Grow(needed);
    }
    char* const start = data_.get();
    char* const end = internal::PutProperty(
        start + size_, ANAZWA, AWARTOSC.size(),
        [AWARTOSC](char* to) { internal::CopyText(to, AWARTOSC); });
    size_ = static_cast<size_t>(end - start);
  }

  bool empty() const { return size_ == 0; }
  std::string_view text() const { return std::string_view(data_.get(), size_); }

 private:
  void Grow(size_t needed);

  std::unique_ptr<char[]> data_;
  size_t size_ = 0;
  size_t capacity_ = 0;
};

/// The output path for input path \a input: a last ".roz" (any ASCII letter
/// case) is cut when the path is at least 5 bytes long, then ".srj" added.
std::string OutputName(std::string_view input);

}  // namespace srj

#endif  // SRJ_DOCUMENT_H_
