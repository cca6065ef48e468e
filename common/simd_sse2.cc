// common/simd_sse2.cc: the routines of common/ that look at 16 bytes at a
// time, with the processor's SSE2 instructions (WebAssembly's vector
// instructions in the page). The build takes this file where the compiler
// has them and common/simd_plain.cc, their plain twins, elsewhere.
#include <emmintrin.h>

#include <bit>
#include <cstddef>
#include <cstdint>

#include "common/utf8_automaton.h"

namespace common::internal {

namespace {

__m128i Load(const unsigned char* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

unsigned Mask(__m128i v) { return static_cast<unsigned>(_mm_movemask_epi8(v)); }

// Passes over the ASCII from \a i on, 32 bytes at a time; returns where the
// first pair of blocks that holds a byte of 0x80 or above starts.
size_t SkipAscii(const unsigned char* s, size_t i, size_t size) {
  while (i + 32 <= size &&
         Mask(_mm_or_si128(Load(s + i), Load(s + i + 16))) == 0)
    i += 32;
  return i;
}

// Polish letters take two bytes each: true, with \a state stepped past the
// block, when every byte of 0x80 or above in \a block (their bits in
// \a high) is a lead of two (C2 to DF) followed by a continuation (80 to
// BF), or a continuation of a lead the state before the block waits on.
bool TakeTwoByteLetters(__m128i block, unsigned high, uint64_t& state) {
  if (state != kAccept && state != kTail1)
    return false;
  // Signed, the bytes from 0x80 up are the negative ones, in order.
  const __m128i below_lead = _mm_set1_epi8(static_cast<char>(0xC0));
  const __m128i above_c1 = _mm_set1_epi8(static_cast<char>(0xC1));
  const __m128i below_e0 = _mm_set1_epi8(static_cast<char>(0xE0));
  const unsigned tails = Mask(_mm_cmplt_epi8(block, below_lead));
  const unsigned leads = Mask(_mm_and_si128(_mm_cmpgt_epi8(block, above_c1),
                                            _mm_cmplt_epi8(block, below_e0)));
  const unsigned wanted_tails =
      ((leads << 1) | (state == kTail1 ? 1u : 0u)) & 0xFFFF;
  if ((tails | leads) != high || tails != wanted_tails)
    return false;
  state = (leads & 0x8000) != 0 ? kTail1 : kAccept;
  return true;
}

// Steps \a state over the bytes of 0x80 or above of the 16 at \a block
// (their bits in \a high); a run of ASCII before, between or after them
// steps it as one space would: it ends a character or fails.
uint64_t StepHighBytes(const unsigned char* block, unsigned high,
                       uint64_t state) {
  constexpr unsigned kSpace = ' ';
  unsigned next = 0;  // the first byte of the block not taken yet
  while (high != 0) {
    const unsigned j = static_cast<unsigned>(std::countr_zero(high));
    if (j != next)
      state = kDfa[kSpace] >> (state & 63);
    state = kDfa[block[j]] >> (state & 63);
    next = j + 1;
    high &= high - 1;
  }
  if (next != 16)
    state = kDfa[kSpace] >> (state & 63);
  return state & 63;
}

}  // namespace

// Timetables are mostly ASCII: 16 bytes are looked at together, and only
// their bytes of 0x80 or above go through the automaton; a block of
// two-byte letters is taken whole, without it.
size_t CheckUtf8Blocks(const unsigned char* s, size_t size, uint64_t& state) {
  size_t i = 0;
  while (i + 16 <= size) {
    if (state == kAccept) {
      i = SkipAscii(s, i, size);
      if (i + 16 > size)
        break;
    }
    const __m128i block = Load(s + i);
    const unsigned high = Mask(block);
    if (!TakeTwoByteLetters(block, high, state)) {
      state = StepHighBytes(s + i, high, state);
      // The error state holds, so it is enough to test for it once a block.
      if (state == kError)
        return i;
    }
    i += 16;
  }
  return i;
}

}  // namespace common::internal
