// roz/line_scan.cc
#include "roz/line_scan.h"

#include <bit>

#include "common/simd.h"

namespace roz {

namespace {

bool IsBreak(char c) { return c == '\r' || c == '\n'; }
bool IsBlank(char c) { return c == ' ' || IsBreak(c); }

}  // namespace

size_t FindBreakScalar(const char* s, size_t from, size_t size) {
  while (from < size && !IsBreak(s[from]))
    ++from;
  return from;
}

size_t CountHighBytesScalar(const char* s, size_t size) {
  size_t count = 0;
  for (size_t i = 0; i < size; ++i)
    count += static_cast<unsigned char>(s[i]) >= 0x80 ? 1 : 0;
  return count;
}

BlankRun SkipBlankScalar(const char* s, size_t size) {
  BlankRun run;
  bool after_cr = false;
  for (size_t block = 0; block + kScanBlock <= size; block += kScanBlock) {
    for (size_t i = block; i < block + kScanBlock; ++i) {
      if (!IsBlank(s[i]))
        return run;
    }
    for (size_t i = block; i < block + kScanBlock; ++i) {
      if (IsBreak(s[i])) {
        if (!(s[i] == '\n' && after_cr))
          ++run.line_ends;
        run.line_start = i + 1;
        run.ends_with_cr = s[i] == '\r';
      }
      after_cr = s[i] == '\r';
    }
    run.scanned = block + kScanBlock;
  }
  return run;
}

#if MIRTALON_SSE2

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

#else

size_t FindBreak(const char* s, size_t from, size_t size) {
  return FindBreakScalar(s, from, size);
}

size_t CountHighBytes(const char* s, size_t size) {
  return CountHighBytesScalar(s, size);
}

bool HasHighByte(const char* s, size_t size) {
  return CountHighBytesScalar(s, size) != 0;
}

BlankRun SkipBlank(const char* s, size_t size) {
  return SkipBlankScalar(s, size);
}

#endif

}  // namespace roz
