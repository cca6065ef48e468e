// roz/tokenizer.cc
#include "roz/tokenizer.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

#include "common/error.h"
#include "common/simd.h"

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

#if MIRTALON_SSE2

namespace {

// Every mask exactly, for a block that holds a byte below 0x0E or a quote.
[[gnu::noinline]] BlockMasks ClassifyRare(const char* p) {
  const __m128i space = _mm_set1_epi8(' ');
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i lf = _mm_set1_epi8('\n');
  const __m128i quote = _mm_set1_epi8('"');
  const __m128i apostrophe = _mm_set1_epi8('\'');
  const __m128i nul = _mm_setzero_si128();
  BlockMasks m{0, 0};
  for (int i = 0; i < 4; ++i) {
    const __m128i v =
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i));
    const __m128i sep = _mm_or_si128(
        _mm_cmpeq_epi8(v, space),
        _mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf)));
    const __m128i special = _mm_or_si128(
        _mm_cmpeq_epi8(v, nul),
        _mm_or_si128(_mm_cmpeq_epi8(v, quote), _mm_cmpeq_epi8(v, apostrophe)));
    const int shift = 16 * i;
    m.separators |= uint64_t{static_cast<uint16_t>(_mm_movemask_epi8(sep))}
                    << shift;
    m.special |= uint64_t{static_cast<uint16_t>(_mm_movemask_epi8(special))}
                 << shift;
  }
  return m;
}

}  // namespace

// Quotes, NUL, CR and LF are rare in a line: the block is first classified
// by its spaces only, and all at once looked at for those bytes
// (every byte below 0x0E counts, a tab among them); only a block that holds
// one is classified again in full.
BlockMasks Classify(const char* p) {
  const __m128i space = _mm_set1_epi8(' ');
  const __m128i quote = _mm_set1_epi8('"');
  const __m128i apostrophe = _mm_set1_epi8('\'');
  const __m128i below = _mm_set1_epi8(0x0D);
  __m128i rare = _mm_setzero_si128();
  uint64_t separators = 0;
  for (int i = 0; i < 4; ++i) {
    const __m128i v =
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i));
    rare = _mm_or_si128(
        rare, _mm_or_si128(_mm_cmpeq_epi8(_mm_min_epu8(v, below), v),
                           _mm_or_si128(_mm_cmpeq_epi8(v, quote),
                                        _mm_cmpeq_epi8(v, apostrophe))));
    const int shift = 16 * i;
    separators |= uint64_t{static_cast<uint16_t>(
                      _mm_movemask_epi8(_mm_cmpeq_epi8(v, space)))}
                  << shift;
  }
  if (_mm_movemask_epi8(rare) != 0) [[unlikely]] {
    return ClassifyRare(p);
  }
  return BlockMasks{separators, 0};
}

#else

BlockMasks Classify(const char* p) { return ClassifyScalar(p); }

#endif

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
    if (quote != 0 && ch == quote) {
      // A doubled quote character stays inside the quoted stretch.
      if (c + 1 < n && line[c + 1] == quote) {
        ++c;
      } else {
        quote = 0;
      }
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

void TokenList::Tokenize(std::string_view line, size_t limit) {
  const char* const data = line.data();
  const size_t n = line.size();
  // Every token but the last is followed by a separator.
  const size_t most = n / 2 + 1 < limit ? n / 2 + 1 : limit;
  if (tokens_.size() < most + kBlockTokens) {
    tokens_.resize(most + kBlockTokens);
  }
  Token* const first = tokens_.data();
  Token* out = first;
  Token* const last = first + most;
  if (out == last) {
    size_ = 0;
    return;
  }
#if defined(MIRTALON_PLAIN_ROUTINES)
  // The general rules alone, for the fuzzer that holds them against the
  // blocks.
  out = TokenizeQuoted(line.substr(0, line.find('\0')), 0, out, last);
  size_ = static_cast<size_t>(out - first);
  return;
#endif
  // Where the current token starts.
  size_t b = 0;
  // Blocks of 64 bytes become two bit masks (separators; quotes and NUL);
  // their set bits are walked in order.
  for (size_t block = 0; block < n; block += 64) {
    const char* p = data + block;
    char tail[64];
    if (n - block < 64) {
      // The last bytes, padded with a byte that needs no decision.
      std::memset(tail, 'A', sizeof tail);
      std::memcpy(tail, p, n - block);
      p = tail;
    }
    const internal::BlockMasks m = internal::Classify(p);
    if (m.special == 0) [[likely]] {
      // Separators only: every one ends a token, which is kept when it is
      // not empty. The token is written either way, and the count of those
      // kept checked once for the block (the room has a block's worth of
      // tokens past the last).
      for (uint64_t marks = m.separators; marks != 0; marks &= marks - 1) {
        const size_t c = block + static_cast<size_t>(std::countr_zero(marks));
        *out = std::string_view(data + b, c - b);
        out += size_t{c > b};
        b = c + 1;
      }
      if (out >= last) {
        size_ = most;
        return;
      }
      continue;
    }
    for (uint64_t marks = m.separators | m.special; marks != 0;
         marks &= marks - 1) {
      const unsigned bit = static_cast<unsigned>(std::countr_zero(marks));
      const size_t c = block + bit;
      if (((m.separators >> bit) & 1) != 0) {
        if (c > b) {
          *out++ = std::string_view(data + b, c - b);
          if (out == last) {
            size_ = most;
            return;
          }
        }
        b = c + 1;
      } else if (data[c] == '\0') {
        // The line ends at its first NUL, as a NUL-terminated text would.
        if (c > b) {
          *out++ = std::string_view(data + b, c - b);
        }
        size_ = static_cast<size_t>(out - first);
        return;
      } else {
        // No quote so far: the general rules take over from the current
        // token, on the line cut at its first NUL.
        out = TokenizeQuoted(line.substr(0, line.find('\0', c)), b, out, last);
        size_ = static_cast<size_t>(out - first);
        return;
      }
    }
  }
  if (n > b) {
    *out++ = std::string_view(data + b, n - b);
  }
  size_ = static_cast<size_t>(out - first);
}

void TokenList::ThrowIndexError(size_t index) {
  common::ThrowListIndexError(static_cast<int64_t>(index));
}

void BlanksToSpacesScalar(char* text, size_t size) {
  for (size_t i = 0; i < size; ++i) {
    text[i] = text[i] == '_' ? ' ' : text[i];
  }
}

#if MIRTALON_SSE2

void BlanksToSpaces(char* text, size_t size) {
  const __m128i underscore = _mm_set1_epi8('_');
  // "_" and the space differ in these bits only.
  const __m128i difference = _mm_set1_epi8('_' ^ ' ');
  for (size_t i = 0; i < size; i += 16) {
    __m128i* const p = reinterpret_cast<__m128i*>(text + i);
    const __m128i v = _mm_loadu_si128(p);
    const __m128i is_blank = _mm_cmpeq_epi8(v, underscore);
    _mm_storeu_si128(p, _mm_xor_si128(v, _mm_and_si128(is_blank, difference)));
  }
}

#else

void BlanksToSpaces(char* text, size_t size) {
  BlanksToSpacesScalar(text, size);
}

#endif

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
