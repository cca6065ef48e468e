// roz/line_scan.cc
#include "roz/line_scan.h"

namespace roz {

namespace {

// Finds line breaks, counts high bytes and passes over blank blocks one byte at a time, also
// serving the vector routines for their last few bytes.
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
    // The whole block is tested before anything is counted, so a block with other content leaves
    // run unchanged.
    for (size_t i = block; i < block + kScanBlock; ++i) {
      if (!IsBlank(s[i]))
        return run;
    }
    for (size_t i = block; i < block + kScanBlock; ++i) {
      if (IsBreak(s[i])) {
        // after_cr outlives the block: a CR at 15 and an LF at 16 count as one end.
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

}  // namespace roz
