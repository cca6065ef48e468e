// srj/document.h: the SRJ output document and the property list.
#ifndef SRJ_DOCUMENT_H_
#define SRJ_DOCUMENT_H_

#include <cstddef>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

namespace common {
class AtomicFile;
}  // namespace common

namespace srj {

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
  void AppendLine(std::initializer_list<std::string_view> parts);
  void AppendLine(std::string_view line) { AppendLine({line}); }

  /// From now on hands the text to \a file in pieces of about a megabyte;
  /// the document then holds only what has not been handed on yet. The
  /// file keeps any failure until it is committed.
  void StreamTo(common::AtomicFile* file);

  /// Hands what is left to the file given to StreamTo.
  void Flush();

  /// Makes room for about \a bytes of text, so that a large document does
  /// not move while it grows.
  void Reserve(size_t bytes) { text_.reserve(bytes); }

  size_t line_count() const { return line_count_; }

  /// The bytes of the saved file (when streaming: those not handed on yet).
  const std::string& text() const { return text_; }

 private:
  std::string text_;
  size_t line_count_ = 0;
  common::AtomicFile* file_ = nullptr;
};

/// The property list `S`: the tail of the record line being built, each
/// property a tab, the key, "=" and the value. Reused from line to line.
class PropertyList {
 public:
  void Clear() { size_ = 0; }

  /// Adds "\tANAZWA=AWARTOSC" unless \a AWARTOSC is empty. Nothing is
  /// escaped.
  void PARAM(std::string_view ANAZWA, std::string_view AWARTOSC) {
    if (AWARTOSC.empty()) {
      return;
    }
    const size_t needed = size_ + ANAZWA.size() + AWARTOSC.size() + 2;
    if (needed > capacity_) {
      Grow(needed);
    }
    // One property is written in place: every train line adds dozens.
    char* p = data_.get() + size_;
    *p++ = '\t';
    std::memcpy(p, ANAZWA.data(), ANAZWA.size());
    p += ANAZWA.size();
    *p++ = '=';
    std::memcpy(p, AWARTOSC.data(), AWARTOSC.size());
    size_ = needed;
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

/// Saves \a document at \a path atomically (common::WriteFileAtomically).
void Save(const Document& document, const std::string& path);

}  // namespace srj

#endif  // SRJ_DOCUMENT_H_
