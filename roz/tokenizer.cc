// roz/tokenizer.cc
#include "roz/tokenizer.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

#include "common/error.h"
#include "roz/token_blocks.h"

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

using internal::Token;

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

// Makes \a text \a size bytes long; what they hold is left to the caller.
[[gnu::noinline]] void Grow(std::string& text, size_t size) {
  text.resize(size);
}

}  // namespace

namespace internal {

Token* FinishFromSpecial(std::string_view line, size_t block,
                         uint64_t separators, uint64_t special, size_t b,
                         Token* out, Token* const last) {
  const char* const data = line.data();
  for (uint64_t marks = separators | special;; marks &= marks - 1) {
    const unsigned bit = static_cast<unsigned>(std::countr_zero(marks));
    const size_t c = block + bit;
    if (((separators >> bit) & 1) != 0) {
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

}  // namespace internal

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
  size_ = static_cast<size_t>(
      internal::TokenizeBlocks(line, first, first + most) - first);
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
