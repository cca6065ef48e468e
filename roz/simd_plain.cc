// roz/simd_plain.cc: the plain twins of roz/simd_sse2.cc, for a build
// without vector instructions and for the fuzzer that holds the two
// against each other. Each routine is its byte-at-a-time version.
#include <cstddef>
#include <string_view>

#include "roz/encoding.h"
#include "roz/line_scan.h"
#include "roz/token_blocks.h"
#include "roz/tokenizer.h"

namespace roz {

namespace internal {

BlockMasks Classify(const char* p) { return ClassifyScalar(p); }

Token* TokenizeBlocks(std::string_view line, Token* out, Token* const last) {
  return TokenizeBlocksWith<ClassifyScalar>(line, out, last);
}

}  // namespace internal

size_t Cp1250ToUtf8(std::string_view text, char* out) {
  return Cp1250ToUtf8Scalar(text, out);
}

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
