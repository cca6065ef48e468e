// roz/simd_plain.cc: the plain twins of roz/simd_sse2.cc, for a build
// without vector instructions and for the fuzzer that holds the two
// against each other. Each routine is its byte-at-a-time version.
#include <cstddef>

#include "roz/cp1250_forms.h"
#include "roz/line_scan.h"
#include "roz/token_blocks.h"
#include "roz/tokenizer.h"

namespace roz {

namespace internal {

BlockMasks Classify(const char* p) { return ClassifyScalar(p); }

Token* TokenizeBlocks(std::string_view line, Token* out, Token* const last) {
  return TokenizeBlocksWith<ClassifyScalar>(line, out, last);
}

size_t Cp1250BlocksToUtf8(const unsigned char*, size_t, char*&) { return 0; }

}  // namespace internal

void BlanksToSpaces(char* text, size_t size) {
  BlanksToSpacesScalar(text, size);
}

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

}  // namespace roz
