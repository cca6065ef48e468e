// roz/line_scan.h: finding line breaks and blank lines many bytes at a time.
#ifndef ROZ_LINE_SCAN_H_
#define ROZ_LINE_SCAN_H_

#include <cstddef>
#include <cstdint>

namespace roz {

/// Bytes looked at together by SkipBlank.
inline constexpr size_t kScanBlock = 16;

/// Position of the first CR or LF in \a s from \a from on, or \a size.
size_t FindBreak(const char* s, size_t from, size_t size);

/// True when a byte of \a s[0, size) is 0x80 or above.
bool HasHighByte(const char* s, size_t size);

/// Number of bytes of \a s[0, size) that are 0x80 or above.
size_t CountHighBytes(const char* s, size_t size);

/// What SkipBlank passed over.
struct BlankRun {
  size_t scanned = 0;         // whole blocks made only of spaces, CR and LF
  size_t line_start = 0;      // just after the last CR or LF in them (or 0)
  int64_t line_ends = 0;      // CR LF, lone CR and lone LF each count one
  bool ends_with_cr = false;  // the last break in them is a CR
};

/// Passes over the whole blocks of kScanBlock bytes at the start of \a s
/// (which starts a line) that hold nothing but spaces, CR and LF.
BlankRun SkipBlank(const char* s, size_t size);

/// Plain byte-at-a-time versions of the functions above, with the same
/// results; the tests hold the two against each other.
size_t FindBreakScalar(const char* s, size_t from, size_t size);
size_t CountHighBytesScalar(const char* s, size_t size);
BlankRun SkipBlankScalar(const char* s, size_t size);

}  // namespace roz

#endif  // ROZ_LINE_SCAN_H_
