// common/simd.h: whether the routines that work on 16 bytes at a time are
// built with the processor's vector instructions, or with their plain
// twins (MIRTALON_PLAIN_ROUTINES, for the fuzzer that holds the two
// against each other).
#ifndef COMMON_SIMD_H_
#define COMMON_SIMD_H_

#if defined(__SSE2__) && !defined(MIRTALON_PLAIN_ROUTINES)
#define MIRTALON_SSE2 1
#include <emmintrin.h>
#else
#define MIRTALON_SSE2 0
#endif

#endif  // COMMON_SIMD_H_
