/*
 * Splits a text into lines and hands them out as views, turning Windows-1250 into UTF-8 on the
 * way. SetText keeps the bytes and records where each line begins, counted after the skipped ones;
 * Line cuts its view from those places. Converted lines share one scratch buffer that the const
 * Line overwrites, so threads must not read such a list together.
 */
#include "roz/line_list.h"

#include <cstdint>
#include <cstring>
#include <utility>

#include "common/error.h"
#include "roz/encoding.h"

namespace roz {

namespace {

constexpr uint64_t kOnes = 0x0101010101010101ULL;
constexpr uint64_t kHighBits = 0x8080808080808080ULL;

bool IsBreak(char c) { return c == '\r' || c == '\n'; }

// Position of the first CR or LF in \a s from \a from on, or \a size. Lines
// are mostly printable bytes, so whole words without a byte below 0x0E are
// skipped at once.
size_t FindBreak(const char* s, size_t from, size_t size) {
  while (from + 8 <= size) {
    uint64_t word;
    std::memcpy(&word, s + from, 8);
    // A byte below 0x0E wraps when 0x0E is taken off, as 0x0A gives 0xFC, which sets its high bit;
    // ~word leaves out bytes from 0x80 up. A tab hits too, hence the look at each byte.
    if (((word - kOnes * 0x0E) & ~word & kHighBits) != 0) {
      for (size_t k = 0; k < 8; ++k) {
        if (IsBreak(s[from + k]))
          return from + k;
      }
    }
    from += 8;
  }
  while (from < size && !IsBreak(s[from]))
    ++from;
  return from;
}

}  // namespace

void LineList::SetText(std::string text) {
  SetText(common::FileContents(std::move(text)), 0, false);
}

void LineList::SetText(common::FileContents contents, size_t skip,
                       bool from_cp1250) {
  contents_ = std::move(contents);
  // substr in text() throws for a start past the end, so a larger skip is held to the size and
  // leaves no lines.
  skip_ = skip < contents_.bytes().size() ? skip : contents_.bytes().size();
  from_cp1250_ = from_cp1250;
  lines_.clear();
  const std::string_view whole = text();
  const char* s = whole.data();
  const size_t size = whole.size();
  size_t p = 0;
  while (p < size) {
    size_t q = FindBreak(s, p, size);
    lines_.push_back({p, q - p});
    if (q < size && s[q] == '\r')
      ++q;
    if (q < size && s[q] == '\n')
      ++q;
    p = q;
  }
}

std::string_view LineList::Line(size_t index) const {
  if (index >= lines_.size()) {
    common::ThrowListIndexError(static_cast<int64_t>(index));
  }
  const Span& span = lines_[index];
  const std::string_view line = text().substr(span.begin, span.size);
  if (!from_cp1250_) {
    return line;
  }
  const size_t room = 3 * line.size() + 3;
  if (room > converted_.capacity) {
    // The old bytes need no copying; a line of 2000 bytes needs 6003 and gets 12006.
    converted_.capacity = room < 4096 ? 4096 : 2 * room;
    converted_.data = std::make_unique_for_overwrite<char[]>(converted_.capacity);
  }
  const size_t size = Cp1250ToUtf8(line, converted_.data.get());
  return std::string_view(converted_.data.get(), size);
}

std::string LineList::Join() const {
  std::string out;
  for (size_t i = 0; i < lines_.size(); ++i) {
    out.append(Line(i));
    out.append("\r\n");
  }
  return out;
}

void LineList::Clear() {
  contents_.Reset();
  skip_ = 0;
  from_cp1250_ = false;
  converted_ = Scratch();
  lines_.clear();
}

}  // namespace roz
