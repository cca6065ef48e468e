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

// Lines are scanned eight bytes at a time. Every byte that needs a decision
// (space, CR, LF, NUL and both quotes) is below '('; other bytes below it
// ('!', '#', '$', '%', '&', tab and the other control bytes) are rare in a
// timetable and are looked at and passed over. "_" is looked at too, to
// note the tokens that need decoding.
constexpr unsigned kFirstPlainByte = '(';
constexpr uint64_t kOnes = 0x0101010101010101u;
constexpr uint64_t kHighBits = 0x8080808080808080u;

// Bit 7 of each byte of the result is set exactly where that byte of \a x
// is below kFirstPlainByte. No carry crosses from one byte to the next: the
// sum of the low seven bits and the offset stays below 0x100.
uint64_t BytesBelowPlain(uint64_t x) {
  const uint64_t t = (x & ~kHighBits) + kOnes * (0x80 - kFirstPlainByte);
  return ~(t | x) & kHighBits;
}

// Bit 7 set at least where a byte of \a x is "_"; a borrow may also mark a
// byte above such a one, which the caller looks at and passes over.
uint64_t MaybeUnderscores(uint64_t x) {
  const uint64_t y = x ^ (kOnes * '_');
  return (y - kOnes) & ~y & kHighBits;
}

uint64_t BytesToLookAt(uint64_t x) {
  return BytesBelowPlain(x) | MaybeUnderscores(x);
}

// Eight bytes from \a p with the first one lowest, whatever the machine's
// byte order.
uint64_t LoadWord(const char* p) {
  uint64_t x = 0;
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(&x, p, sizeof x);
  } else {
    for (int i = 7; i >= 0; --i) {
      x = (x << 8) | static_cast<unsigned char>(p[i]);
    }
  }
  return x;
}

// Appends token [b, e) of \a line at \a out, looking for a "_" in it.
TokenList::Token* PutToken(std::string_view line, size_t b, size_t e,
                           TokenList::Token* out) {
  const std::string_view text = line.substr(b, e - b);
  *out = {text, text.find('_') != std::string_view::npos};
  return out + 1;
}

// The general rules, for a line with quotes: \a line is already cut at its
// first NUL and \a b is where a token may start outside any quote. Writes
// the tokens from \a out on; returns the end of them.
TokenList::Token* TokenizeQuoted(std::string_view line, size_t b,
                                 TokenList::Token* out,
                                 TokenList::Token* const last) {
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
  if (tokens_.size() < most) {
    tokens_.resize(most);
  }
  Token* const first = tokens_.data();
  Token* out = first;
  Token* const last = first + most;
  if (out == last) {
    size_ = 0;
    return;
  }
  // Where the current token starts, and whether it holds a "_" so far.
  size_t b = 0;
  bool underscore = false;
  for (size_t block = 0; block < n; block += 8) {
    uint64_t word;
    if (n - block >= 8) {
      word = LoadWord(data + block);
    } else {
      // The last bytes, padded with a byte that needs no decision.
      char tail[8];
      std::memset(tail, 'A', sizeof tail);
      std::memcpy(tail, data + block, n - block);
      word = LoadWord(tail);
    }
    for (uint64_t marks = BytesToLookAt(word); marks != 0; marks &= marks - 1) {
      const size_t c = block + static_cast<size_t>(std::countr_zero(marks)) / 8;
      const char ch = data[c];
      if (IsSeparator(ch)) {
        if (c > b) {
          *out++ = {std::string_view(data + b, c - b), underscore};
          if (out == last) {
            size_ = most;
            return;
          }
        }
        b = c + 1;
        underscore = false;
      } else if (ch == '_') {
        underscore = true;
      } else if (ch == '\0') {
        // The line ends at its first NUL, as a NUL-terminated text would.
        if (c > b) {
          *out++ = {std::string_view(data + b, c - b), underscore};
        }
        size_ = static_cast<size_t>(out - first);
        return;
      } else if (IsQuote(ch)) {
        // No quote so far: the general rules take over from the current
        // token, on the line cut at its first NUL.
        out = TokenizeQuoted(line.substr(0, line.find('\0', c)), b, out, last);
        size_ = static_cast<size_t>(out - first);
        return;
      }
    }
  }
  if (n > b) {
    *out++ = {std::string_view(data + b, n - b), underscore};
  }
  size_ = static_cast<size_t>(out - first);
}

void TokenList::ThrowIndexError(size_t index) {
  common::ThrowListIndexError(static_cast<int64_t>(index));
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
