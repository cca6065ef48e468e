// roz/simd_sse2.cc: the routines of roz/ that look at 16 bytes at a time,
// with the processor's SSE2 instructions (WebAssembly's vector instructions
// in the page). The build takes this file where the compiler has them and
// roz/simd_plain.cc, their plain twins, elsewhere.
#include <emmintrin.h>

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "roz/cp1250_forms.h"
#include "roz/encoding.h"
#include "roz/line_scan.h"
#include "roz/token_blocks.h"
#include "roz/tokenizer.h"

namespace roz {

using internal::kForms;
using internal::Utf8Form;

namespace internal {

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

Token* TokenizeBlocks(std::string_view line, Token* out, Token* const last) {
  return TokenizeBlocksWith<Classify>(line, out, last);
}

}  // namespace internal

size_t Cp1250ToUtf8(std::string_view text, char* out) {
  const auto* in = reinterpret_cast<const unsigned char*>(text.data());
  const size_t size = text.size();
  // Timetables are mostly ASCII, which goes 16 bytes (then a word) at a
  // time: the ASCII bytes before a letter are copied with the whole block,
  // the letter goes through the table. Every write stays within the room
  // asked of the caller: a block is written only where a block of input is
  // left.
  char* p = out;
  size_t i = 0;
  // Each step copies a block and moves on by its ASCII bytes, and by one
  // letter through the table when the block holds one; which of the two is
  // not asked by a branch. The letter is written in any case (after the
  // whole block: later bytes take its place).
  while (i + 16 <= size) {
    const __m128i block =
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), block);
    const unsigned high =
        static_cast<unsigned>(_mm_movemask_epi8(block)) | 0x10000u;
    const size_t ascii = static_cast<size_t>(std::countr_zero(high));
    const size_t letter = size_t{ascii < 16};
    p += ascii;
    i += ascii;
    // The byte read stays within the text: i < size after a letter, and
    // otherwise the last block byte is read again.
    const Utf8Form& form = kForms[in[i - 1 + letter]];
    std::memcpy(p, form.bytes, 4);
    p += form.size & (0 - letter);
    i += letter;
  }
  // SSE2 is only found on processors that store the low byte first.
  constexpr uint64_t kHighBits = 0x8080808080808080ULL;
  while (i + 8 <= size) {
    uint64_t word;
    std::memcpy(&word, in + i, 8);
    std::memcpy(p, &word, 8);
    const uint64_t high = word & kHighBits;
    if (high == 0) {
      p += 8;
      i += 8;
      continue;
    }
    const size_t ascii = static_cast<size_t>(std::countr_zero(high)) / 8;
    p += ascii;
    i += ascii;
    const Utf8Form& form = kForms[in[i++]];
    std::memcpy(p, form.bytes, 4);
    p += form.size;
  }
  return static_cast<size_t>(internal::PutForms(in + i, size - i, p) - out);
}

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

namespace {

unsigned Mask(__m128i v) { return static_cast<unsigned>(_mm_movemask_epi8(v)); }

// Set bits of a 16-bit mask, without the call that std::popcount becomes
// where the processor's own count is not assumed.
int CountBits(unsigned m) {
  m = m - ((m >> 1) & 0x5555u);
  m = (m & 0x3333u) + ((m >> 2) & 0x3333u);
  m = (m + (m >> 4)) & 0x0F0Fu;
  return static_cast<int>((m + (m >> 8)) & 0x1Fu);
}

}  // namespace

size_t FindBreak(const char* s, size_t from, size_t size) {
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i lf = _mm_set1_epi8('\n');
  while (from + 16 <= size) {
    const __m128i v =
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + from));
    const unsigned m =
        Mask(_mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf)));
    if (m != 0)
      return from + static_cast<size_t>(std::countr_zero(m));
    from += 16;
  }
  return FindBreakScalar(s, from, size);
}

size_t CountHighBytes(const char* s, size_t size) {
  size_t count = 0;
  size_t i = 0;
  for (; i + 16 <= size; i += 16) {
    count += static_cast<size_t>(CountBits(
        Mask(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i)))));
  }
  return count + CountHighBytesScalar(s + i, size - i);
}

bool HasHighByte(const char* s, size_t size) {
  __m128i any = _mm_setzero_si128();
  size_t i = 0;
  for (; i + 16 <= size; i += 16) {
    any = _mm_or_si128(
        any, _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i)));
  }
  return Mask(any) != 0 || CountHighBytesScalar(s + i, size - i) != 0;
}

BlankRun SkipBlank(const char* s, size_t size) {
  static_assert(kScanBlock == 16);
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i lf = _mm_set1_epi8('\n');
  const __m128i space = _mm_set1_epi8(' ');
  BlankRun run;
  unsigned carry = 0;  // 1 when the byte before the block is a CR
  for (size_t block = 0; block + 16 <= size; block += 16) {
    const __m128i v =
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + block));
    const unsigned crs = Mask(_mm_cmpeq_epi8(v, cr));
    const unsigned lfs = Mask(_mm_cmpeq_epi8(v, lf));
    if ((crs | lfs | Mask(_mm_cmpeq_epi8(v, space))) != 0xFFFF)
      break;
    // An LF right after a CR ends no line of its own.
    const unsigned lone_lfs = lfs & ~((crs << 1) | carry);
    run.line_ends += CountBits(crs) + CountBits(lone_lfs);
    const unsigned breaks = crs | lfs;
    if (breaks != 0) {
      const int last = 31 - std::countl_zero(breaks);
      run.line_start = block + static_cast<size_t>(last) + 1;
      run.ends_with_cr = ((crs >> last) & 1) != 0;
    }
    carry = crs >> 15;
    run.scanned = block + 16;
  }
  return run;
}

}  // namespace roz
