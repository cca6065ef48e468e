// common/simd_plain.cc: the plain twins of common/simd_sse2.cc, for a build
// without vector instructions and for the fuzzer that holds the two
// against each other: the callers' byte-at-a-time loops do all the work.
#include <cstddef>
#include <cstdint>

#include "common/utf8_automaton.h"

namespace common::internal {

size_t CheckUtf8Blocks(const unsigned char*, size_t, uint64_t&) { return 0; }

}  // namespace common::internal
