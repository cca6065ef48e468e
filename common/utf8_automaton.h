// common/utf8_automaton.h: the automaton that checks UTF-8, shared by the
// plain check and its vector twin.
#ifndef COMMON_UTF8_AUTOMATON_H_
#define COMMON_UTF8_AUTOMATON_H_

#include <array>
#include <cstddef>
#include <cstdint>

namespace common::internal {

/// A shift-based automaton over the bytes of UTF-8: each state is a bit
/// offset, and the row of a byte holds at each state's offset the offset of
/// the state that follows. The states after a lead byte restrict the next
/// byte so that overlong forms, surrogates and code points above U+10FFFF
/// are refused. A step: state = (kDfa[byte] >> state) & 63.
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

inline constexpr uint64_t NextState(uint64_t state, unsigned byte) {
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

inline constexpr std::array<uint64_t, 256> MakeDfa() {
  std::array<uint64_t, 256> rows{};
  for (unsigned byte = 0; byte < 256; ++byte) {
    for (uint64_t state = kAccept; state <= kAfterF4; state += 6) {
      rows[byte] |= NextState(state, byte) << state;
    }
  }
  return rows;
}

/// The rows of every byte.
inline constexpr std::array<uint64_t, 256> kDfa = MakeDfa();

/// Steps \a state over \a s (of \a size bytes) from its start, 16 bytes at
/// a time, where the build has vector instructions (none without them).
/// Returns the bytes taken; stops early, \a state then kError, once the
/// text cannot be valid.
size_t CheckUtf8Blocks(const unsigned char* s, size_t size, uint64_t& state);

}  // namespace common::internal

#endif  // COMMON_UTF8_AUTOMATON_H_
