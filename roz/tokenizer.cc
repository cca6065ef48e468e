// roz/tokenizer.cc
#include "roz/tokenizer.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

#include "common/error.h"

namespace roz {

namespace {

bool IsSeparator(char c) { return c == ' ' || c == '\r' || c == '\n'; }

bool IsQuote(char c) { return c == '"' || c == '\''; }

}  // namespace

// Lines are looked at 64 bytes at a time: every byte that needs a decision
// gets a bit in one of three masks, and the set bits are walked in order.
namespace internal {

BlockMasks ClassifyScalar(const char* p) {
  BlockMasks m{0, 0};
  for (unsigned i = 0; i < 64; ++i) {
    const uint64_t bit = uint64_t{1} << i;
    const char ch = p[i];
    if (IsSeparator(ch)) {
      m.separators |= bit;
    } else if (IsQuote(ch) || ch == '\0') {
      m.special |= bit;
    }
  }
  return m;
}

}  // namespace internal

namespace {

using Token = std::string_view;

// Appends token [b, e) of \a line at \a out.
Token* PutToken(std::string_view line, size_t b, size_t e, Token* out) {
  *out = line.substr(b, e - b);
  return out + 1;
}

// The general rules, for a line with quotes: \a line is already cut at its
// first NUL and \a b is where a token may start outside any quote. Writes
// the tokens from \a out on; returns the end of them.
Token* TokenizeQuoted(std::string_view line, size_t b, Token* out,
                      Token* const last) {
  const size_t n = line.size();
  size_t c = b;
  char quote = 0;
  while (c < n) {
    const char ch = line[c];
    // A doubled quote inside a quoted stretch closes it and opens it again
    // at once, which keeps it inside.
    if (quote != 0 && ch == quote) {
      quote = 0;
    } else if (quote == 0 && IsQuote(ch)) {
      quote = ch;
    }
    if (quote == 0 && IsSeparator(line[c])) {
      if (c > b) {
        out = PutToken(line, b, c, out);
        if (out == last) {
          return out;
        }
      }
      ++c;
      b = c;
    } else {
      ++c;
    }
  }
  if (c > b) {
    out = PutToken(line, b, c, out);
  }
  return out;
}

// The masks of the 64 bytes of \a line from \a block on; past the end of
// the line, bytes that need no decision.
[[gnu::always_inline]] inline internal::BlockMasks ClassifyBlock(
    std::string_view line, size_t block) {
  const size_t left = line.size() - block;
  if (left >= 64) [[likely]] {
    return internal::Classify(line.data() + block);
  }
  char tail[64];
  std::memset(tail, 'A', sizeof tail);
  std::memcpy(tail, line.data() + block, left);
  return internal::Classify(tail);
}

// A block with separators only: every one ends a token, which is kept when
// it is not empty. The token is written either way (the room has a block's
// worth of tokens past the last), and \a b moves past the separator.
// Returns the end of the tokens.
[[gnu::always_inline]] inline Token* SplitAtSeparators(const char* data,
                                                       size_t block,
                                                       uint64_t separators,
                                                       size_t& b, Token* out) {
  for (uint64_t marks = separators; marks != 0; marks &= marks - 1) {
    const size_t c = block + static_cast<size_t>(std::countr_zero(marks));
    *out = std::string_view(data + b, c - b);
    out += size_t{c > b};
    b = c + 1;
  }
  return out;
}

// The rest of a line from a block that holds a quote or a NUL: the
// separators before the first of them split as usual; a NUL ends the line
// as a NUL-terminated text would, a quote hands the rest to the general
// rules, on the line cut at its first NUL. Returns the end of the tokens.
Token* FinishFromSpecial(std::string_view line, size_t block,
                         internal::BlockMasks m, size_t b, Token* out,
                         Token* const last) {
  const char* const data = line.data();
  for (uint64_t marks = m.separators | m.special;; marks &= marks - 1) {
    const unsigned bit = static_cast<unsigned>(std::countr_zero(marks));
    const size_t c = block + bit;
    if (((m.separators >> bit) & 1) != 0) {
      if (c > b) {
        *out++ = std::string_view(data + b, c - b);
        if (out == last) {
          return out;
        }
      }
      b = c + 1;
    } else if (data[c] == '\0') {
      if (c > b) {
        *out++ = std::string_view(data + b, c - b);
      }
      return out;
    } else {
      return TokenizeQuoted(line.substr(0, line.find('\0', c)), b, out, last);
    }
  }
}

// The tokens of \a line from \a out on, at most up to \a last, 64 bytes at
// a time: each block becomes two bit masks (separators; quotes and NUL),
// whose set bits are walked in order. Returns the end of the tokens.
Token* TokenizeBlocks(std::string_view line, Token* out, Token* const last) {
  const char* const data = line.data();
  const size_t n = line.size();
  size_t b = 0;  // where the current token starts
  for (size_t block = 0; block < n; block += 64) {
    const internal::BlockMasks m = ClassifyBlock(line, block);
    if (m.special != 0) [[unlikely]] {
      return FinishFromSpecial(line, block, m, b, out, last);
    }
    // The count of tokens kept is checked once for the block.
    out = SplitAtSeparators(data, block, m.separators, b, out);
    if (out >= last) {
      return last;
    }
  }
  if (n > b) {
    *out++ = std::string_view(data + b, n - b);
  }
  return out;
}

// Makes \a text \a size bytes long; what they hold is left to the caller.
[[gnu::noinline]] void Grow(std::string& text, size_t size) {
  text.resize(size);
}

}  // namespace

void TokenList::Tokenize(std::string_view line, size_t limit) {
  const size_t n = line.size();
  // Every token but the last is followed by a separator.
  const size_t most = n / 2 + 1 < limit ? n / 2 + 1 : limit;
  if (tokens_.size() < most + kBlockTokens) {
    tokens_.resize(most + kBlockTokens);
  }
  Token* const first = tokens_.data();
  if (most == 0) {
    size_ = 0;
    return;
  }
#if defined(MIRTALON_PLAIN_ROUTINES)
  // The general rules alone, for the fuzzer that holds them against the
  // blocks.
  size_ = static_cast<size_t>(
      TokenizeQuoted(line.substr(0, line.find('\0')), 0, first, first + most) -
      first);
  return;
#endif
  size_ =
      static_cast<size_t>(TokenizeBlocks(line, first, first + most) - first);
}

void TokenList::ThrowIndexError(size_t index) {
  common::ThrowListIndexError(static_cast<int64_t>(index));
}

void BlanksToSpacesScalar(char* text, size_t size) {
  for (size_t i = 0; i < size; ++i) {
    text[i] = text[i] == '_' ? ' ' : text[i];
  }
}

void DECSTR(std::string_view ASTR, std::string& out) {
  if (ASTR == "none") {
    out.clear();
    return;
  }
  // One pass that copies and replaces. Shrinking keeps the capacity and
  // calls nothing; growing is kept out of this function so that the common
  // path stays free of calls.
  const size_t n = ASTR.size();
  if (n > out.size()) {
    Grow(out, n);
  } else {
    out.resize(n);
  }
  char* const to = out.data();
  for (size_t i = 0; i < n; ++i) {
    const char ch = ASTR[i];
    to[i] = ch == '_' ? ' ' : ch;
  }
}

std::string DECSTR(std::string_view ASTR) {
  std::string out;
  DECSTR(ASTR, out);
  return out;
}

}  // namespace roz
