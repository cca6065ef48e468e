#include "roz/line_list.h"

#include <cstdint>
#include <cstring>
#include <utility>

#include "common/error.h"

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
  text_ = std::move(text);
  lines_.clear();
  const char* s = text_.data();
  const size_t size = text_.size();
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
  const Span& line = lines_[index];
  return std::string_view(text_.data() + line.begin, line.size);
}

std::string LineList::Join() const {
  size_t size = 0;
  for (const Span& line : lines_)
    size += line.size + 2;
  std::string out;
  out.reserve(size);
  for (const Span& line : lines_) {
    out.append(text_, line.begin, line.size);
    out.append("\r\n");
  }
  return out;
}

void LineList::Clear() {
  text_.clear();
  lines_.clear();
}

}  // namespace roz
