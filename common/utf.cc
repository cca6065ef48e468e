// common/utf.cc
#include "common/utf.h"

#include <cstring>

#include "common/utf8_automaton.h"

namespace common {

namespace {

constexpr uint32_t kReplacement = 0xFFFD;

using internal::kAccept;
using internal::kDfa;
using internal::kError;

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// Length of the valid UTF-8 sequence at the start of \a s (of \a size bytes,
// at least one), or 0 when none starts there. The ranges of the second byte
// rule out overlong forms, surrogates and code points above U+10FFFF.
size_t ValidSequenceLength(const unsigned char* s, size_t size) {
  const unsigned char lead = s[0];
  if (lead < 0x80)
    return 1;
  if (lead < 0xC2)
    return 0;
  if (lead < 0xE0)
    return size >= 2 && IsContinuation(s[1]) ? 2 : 0;
  if (lead < 0xF0) {
    if (size < 3)
      return 0;
    const unsigned char low = lead == 0xE0 ? 0xA0 : 0x80;
    const unsigned char high = lead == 0xED ? 0x9F : 0xBF;
    if (s[1] < low || s[1] > high || !IsContinuation(s[2]))
      return 0;
    return 3;
  }
  if (lead < 0xF5) {
    if (size < 4)
      return 0;
    const unsigned char low = lead == 0xF0 ? 0x90 : 0x80;
    const unsigned char high = lead == 0xF4 ? 0x8F : 0xBF;
    if (s[1] < low || s[1] > high || !IsContinuation(s[2]) ||
        !IsContinuation(s[3])) {
      return 0;
    }
    return 4;
  }
  return 0;
}

// True when \a s, of \a size bytes and no whole character, begins one that
// more bytes could complete.
bool BeginsCharacter(const unsigned char* s, size_t size) {
  uint64_t state = kAccept;
  for (size_t i = 0; i < size; ++i)
    state = (kDfa[s[i]] >> state) & 63;
  return state != kError && state != kAccept;
}

uint32_t DecodeSequence(const unsigned char* s, size_t length) {
  switch (length) {
  case 1:
    return s[0];
  case 2:
    return (uint32_t{s[0] & 0x1Fu} << 6) | (s[1] & 0x3Fu);
  case 3:
    return (uint32_t{s[0] & 0x0Fu} << 12) | (uint32_t{s[1] & 0x3Fu} << 6) |
           (s[2] & 0x3Fu);
  default:
    return (uint32_t{s[0] & 0x07u} << 18) | (uint32_t{s[1] & 0x3Fu} << 12) |
           (uint32_t{s[2] & 0x3Fu} << 6) | (s[3] & 0x3Fu);
  }
}

bool IsHighSurrogate(uint32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(uint32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// Writes the UTF-8 form of \a cp (at most U+10FFFF) at \a out; returns the
// end.
char* PutUtf8(uint32_t cp, char* out) {
  if (cp < 0x80) {
    *out++ = static_cast<char>(cp);
  } else if (cp < 0x800) {
    *out++ = static_cast<char>(0xC0 | (cp >> 6));
    *out++ = static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    *out++ = static_cast<char>(0xE0 | (cp >> 12));
    *out++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    *out++ = static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    *out++ = static_cast<char>(0xF0 | (cp >> 18));
    *out++ = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    *out++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    *out++ = static_cast<char>(0x80 | (cp & 0x3F));
  }
  return out;
}

// Writes the UTF-8 form of UTF-16 unit \a unit at \a out; returns the end.
// \a high holds a high surrogate waiting for its pair (0 when none): a
// pair gives its 4-byte form, an unpaired surrogate gives U+FFFD.
char* PutUnit(uint32_t unit, uint32_t& high, char* out) {
  if (high != 0) {
    if (IsLowSurrogate(unit)) {
      out = PutUtf8(0x10000 + ((high - 0xD800) << 10) + (unit - 0xDC00), out);
      high = 0;
      return out;
    }
    out = PutUtf8(kReplacement, out);
    high = 0;
  }
  if (IsHighSurrogate(unit)) {
    high = unit;
    return out;
  }
  return PutUtf8(IsLowSurrogate(unit) ? kReplacement : unit, out);
}

// Passes on the character at the start of \a s (of \a size bytes, at least
// one) at \a out, or U+FFFD when no valid one begins there; returns the
// bytes taken, 0 when \a s is a character cut short (nothing written).
size_t RepairStep(const unsigned char* s, size_t size, char*& out) {
  const size_t length = ValidSequenceLength(s, size);
  if (length > 0) {
    std::memcpy(out, s, length);
    out += length;
    return length;
  }
  if (size < 4 && BeginsCharacter(s, size))
    return 0;
  out = PutUtf8(kReplacement, out);
  return 1;
}

}  // namespace

void AppendUtf8(uint32_t cp, std::string& out) {
  char bytes[4];
  out.append(bytes, static_cast<size_t>(PutUtf8(cp, bytes) - bytes));
}

bool Utf8Check::Add(std::string_view piece) {
  const auto* s = reinterpret_cast<const unsigned char*>(piece.data());
  const size_t size = piece.size();
  uint64_t state = state_;
  size_t i = internal::CheckUtf8Blocks(s, size, state);
  // The error state holds: once there, the rest need not be looked at.
  if (state != kError) {
    for (; i < size; ++i)
      state = kDfa[s[i]] >> (state & 63);
  }
  state_ = state & 63;
  return state_ != kError;
}

bool IsValidUtf8Scalar(std::string_view text) {
  uint64_t state = kAccept;
  for (const char c : text)
    state = (kDfa[static_cast<unsigned char>(c)] >> state) & 63;
  return state == kAccept;
}

bool Utf8Check::Complete() const { return state_ == kAccept; }

bool IsValidUtf8(std::string_view text) {
  Utf8Check check;
  return check.Add(text) && check.Complete();
}

char* Utf8Repair::Repair(std::string_view bytes, char* out) {
  const auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
  const size_t size = bytes.size();
  size_t i = 0;
  if (open_size_ > 0) {
    // The open character goes on with the start of this piece.
    unsigned char joined[7];
    const size_t taken = size < 4 ? size : 4;
    std::memcpy(joined, open_, open_size_);
    std::memcpy(joined + open_size_, s, taken);
    const size_t joined_size = open_size_ + taken;
    size_t j = 0;
    while (j < open_size_) {
      const size_t step = RepairStep(joined + j, joined_size - j, out);
      if (step == 0) {
        // Still open: the whole piece is in joined, fewer than 4 bytes.
        open_size_ = joined_size - j;
        std::memmove(open_, joined + j, open_size_);
        return out;
      }
      j += step;
    }
    i = j - open_size_;
    open_size_ = 0;
  }
  while (i < size) {
    if (s[i] < 0x80) {
      *out++ = static_cast<char>(s[i++]);
      continue;
    }
    const size_t step = RepairStep(s + i, size - i, out);
    if (step == 0) {
      open_size_ = size - i;
      std::memcpy(open_, s + i, open_size_);
      return out;
    }
    i += step;
  }
  return out;
}

char* Utf8Repair::Finish(char* out) {
  for (size_t i = 0; i < open_size_; ++i)
    out = PutUtf8(kReplacement, out);
  open_size_ = 0;
  return out;
}

char* Utf16Decoder::Decode(std::string_view bytes, char* out) {
  const auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
  size_t size = bytes.size();
  const unsigned hi = big_endian_ ? 0 : 1;
  if (odd_byte_ >= 0 && size > 0) {
    const unsigned char pair[2] = {static_cast<unsigned char>(odd_byte_), s[0]};
    out = PutUnit(uint32_t{pair[hi]} << 8 | pair[1 - hi], high_unit_, out);
    odd_byte_ = -1;
    ++s;
    --size;
  }
  const size_t units = size / 2;
  for (size_t i = 0; i < units; ++i) {
    const unsigned char* u = s + 2 * i;
    out = PutUnit(uint32_t{u[hi]} << 8 | u[1 - hi], high_unit_, out);
  }
  if (size % 2 != 0) {
    odd_byte_ = s[size - 1];
  }
  return out;
}

char* Utf16Decoder::Finish(char* out) {
  if (high_unit_ != 0) {
    out = PutUtf8(kReplacement, out);
    high_unit_ = 0;
  }
  odd_byte_ = -1;
  return out;
}

std::string Utf16BytesToUtf8(std::string_view bytes, bool big_endian) {
  Utf16Decoder decoder(big_endian);
  std::string out(Utf16Decoder::Room(bytes.size()), '\0');
  char* end = decoder.Finish(decoder.Decode(bytes, out.data()));
  out.resize(static_cast<size_t>(end - out.data()));
  return out;
}

std::string Utf16ToUtf8(std::u16string_view units) {
  std::string out(units.size() * 3 + 3, '\0');
  uint32_t high = 0;
  char* end = out.data();
  for (const char16_t unit : units) {
    end = PutUnit(unit, high, end);
  }
  if (high != 0) {
    end = PutUtf8(kReplacement, end);
  }
  out.resize(static_cast<size_t>(end - out.data()));
  return out;
}

std::u16string Utf8ToUtf16(std::string_view text) {
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  const size_t size = text.size();
  std::u16string out;
  out.reserve(size);
  size_t i = 0;
  while (i < size) {
    const size_t length = ValidSequenceLength(s + i, size - i);
    if (length == 0) {
      out.push_back(static_cast<char16_t>(kReplacement));
      ++i;
      continue;
    }
    const uint32_t cp = DecodeSequence(s + i, length);
    if (cp >= 0x10000) {
      out.push_back(static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
    i += length;
  }
  return out;
}

}  // namespace common
