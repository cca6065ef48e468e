#include "common/utf.h"

#include <array>
#include <cstring>

namespace common {

namespace {

constexpr uint32_t kReplacement = 0xFFFD;

constexpr uint64_t kHighBits = 0x8080808080808080ULL;

// A shift-based automaton over the bytes of UTF-8: each state is a bit
// offset, and the row of a byte holds at each state's offset the offset of
// the state that follows. The states after a lead byte restrict the next
// byte so that overlong forms, surrogates and code points above U+10FFFF
// are refused.
enum : uint64_t {
  kAccept = 0,
  kError = 6,
  kTail1 = 12,  // one continuation byte to come
  kTail2 = 18,
  kTail3 = 24,
  kAfterE0 = 30,  // A0..BF, then one more
  kAfterED = 36,  // 80..9F, then one more
  kAfterF0 = 42,  // 90..BF, then two more
  kAfterF4 = 48,  // 80..8F, then two more
};

constexpr uint64_t NextState(uint64_t state, unsigned byte) {
  const bool tail = byte >= 0x80 && byte <= 0xBF;
  switch (state) {
  case kAccept:
    if (byte < 0x80)
      return kAccept;
    if (byte >= 0xC2 && byte <= 0xDF)
      return kTail1;
    if (byte == 0xE0)
      return kAfterE0;
    if (byte == 0xED)
      return kAfterED;
    if (byte >= 0xE1 && byte <= 0xEF)
      return kTail2;
    if (byte == 0xF0)
      return kAfterF0;
    if (byte >= 0xF1 && byte <= 0xF3)
      return kTail3;
    if (byte == 0xF4)
      return kAfterF4;
    return kError;
  case kTail1:
    return tail ? kAccept : kError;
  case kTail2:
    return tail ? kTail1 : kError;
  case kTail3:
    return tail ? kTail2 : kError;
  case kAfterE0:
    return byte >= 0xA0 && byte <= 0xBF ? kTail1 : kError;
  case kAfterED:
    return byte >= 0x80 && byte <= 0x9F ? kTail1 : kError;
  case kAfterF0:
    return byte >= 0x90 && byte <= 0xBF ? kTail2 : kError;
  case kAfterF4:
    return byte >= 0x80 && byte <= 0x8F ? kTail2 : kError;
  default:
    return kError;
  }
}

constexpr std::array<uint64_t, 256> MakeDfa() {
  std::array<uint64_t, 256> rows{};
  for (unsigned byte = 0; byte < 256; ++byte) {
    for (uint64_t state = kAccept; state <= kAfterF4; state += 6) {
      rows[byte] |= NextState(state, byte) << state;
    }
  }
  return rows;
}

constexpr std::array<uint64_t, 256> kDfa = MakeDfa();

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

// Appends the UTF-8 form of the UTF-16 units produced by \a unit_at (index to
// unit), pairing surrogates and replacing unpaired ones.
template <typename UnitAt>
void AppendUtf16(size_t count, UnitAt unit_at, std::string& out) {
  for (size_t i = 0; i < count; ++i) {
    uint32_t unit = unit_at(i);
    if (unit < 0x80) {
      out.push_back(static_cast<char>(unit));
      continue;
    }
    if (IsHighSurrogate(unit) && i + 1 < count &&
        IsLowSurrogate(unit_at(i + 1))) {
      unit = 0x10000 + ((unit - 0xD800) << 10) + (unit_at(i + 1) - 0xDC00);
      ++i;
    } else if (IsHighSurrogate(unit) || IsLowSurrogate(unit)) {
      unit = kReplacement;
    }
    AppendUtf8(unit, out);
  }
}

}  // namespace

void AppendUtf8(uint32_t cp, std::string& out) {
  char bytes[4];
  size_t size;
  if (cp < 0x80) {
    bytes[0] = static_cast<char>(cp);
    size = 1;
  } else if (cp < 0x800) {
    bytes[0] = static_cast<char>(0xC0 | (cp >> 6));
    bytes[1] = static_cast<char>(0x80 | (cp & 0x3F));
    size = 2;
  } else if (cp < 0x10000) {
    bytes[0] = static_cast<char>(0xE0 | (cp >> 12));
    bytes[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    bytes[2] = static_cast<char>(0x80 | (cp & 0x3F));
    size = 3;
  } else {
    bytes[0] = static_cast<char>(0xF0 | (cp >> 18));
    bytes[1] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    bytes[2] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    bytes[3] = static_cast<char>(0x80 | (cp & 0x3F));
    size = 4;
  }
  out.append(bytes, size);
}

bool IsValidUtf8(std::string_view text) {
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  const size_t size = text.size();
  uint64_t state = kAccept;
  size_t i = 0;
  while (i < size) {
    // Timetables are mostly ASCII: between characters, skip it a word at a
    // time.
    if (state == kAccept) {
      while (i + 16 <= size) {
        uint64_t a;
        uint64_t b;
        std::memcpy(&a, s + i, 8);
        std::memcpy(&b, s + i + 8, 8);
        if (((a | b) & kHighBits) != 0)
          break;
        i += 16;
      }
    }
    // The error state holds, so it is enough to test for it once a block.
    const size_t block_end = size - i > 64 ? i + 64 : size;
    for (; i < block_end; ++i)
      state = kDfa[s[i]] >> (state & 63);
    state &= 63;
    if (state == kError)
      return false;
  }
  return state == kAccept;
}

std::string Utf16BytesToUtf8(std::string_view bytes, bool big_endian) {
  const auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
  const size_t count = bytes.size() / 2;
  std::string out;
  // A unit gives at most 3 bytes; a pair of units gives 4.
  out.reserve(count * 3);
  if (big_endian) {
    AppendUtf16(
        count, [s](size_t i) { return uint32_t{s[2 * i]} << 8 | s[2 * i + 1]; },
        out);
  } else {
    AppendUtf16(
        count, [s](size_t i) { return uint32_t{s[2 * i + 1]} << 8 | s[2 * i]; },
        out);
  }
  return out;
}

std::string Utf16ToUtf8(std::u16string_view units) {
  std::string out;
  out.reserve(units.size() * 3);
  AppendUtf16(
      units.size(), [units](size_t i) { return uint32_t{units[i]}; }, out);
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
