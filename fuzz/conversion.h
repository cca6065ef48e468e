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

/// Converts \a bytes fed to the converter in pieces, whose sizes the bytes
/// of \a split give in turn (one piece when it is empty); \a keeps: the
/// converter keeps what it reads ahead rather than asking for it again.
Outcome ConvertWithFastRoutines(const std::string& bytes,
                                const std::string& split, bool keeps);
Outcome ConvertWithPlainRoutines(const std::string& bytes,
                                 const std::string& split, bool keeps);

#endif  // FUZZ_CONVERSION_H_
