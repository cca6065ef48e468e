// fuzz/conversion.h: one conversion of file bytes in memory, as the fuzzer
// sees it. conversion.cc is built twice: with the routines that work on 16
// bytes at a time, and with their plain twins (in namespaces of their own).
#ifndef FUZZ_CONVERSION_H_
#define FUZZ_CONVERSION_H_

#include <cstddef>
#include <cstdint>
#include <string>

struct Outcome {
  bool converted = false;
  std::string text;  // the document, or "kind: message" of the error
  int64_t input_line = 0;
};

/// Converts \a bytes handed to the reader in pieces of \a piece_size.
Outcome ConvertWithFastRoutines(std::string bytes, size_t piece_size);
Outcome ConvertWithPlainRoutines(std::string bytes, size_t piece_size);

#endif  // FUZZ_CONVERSION_H_
