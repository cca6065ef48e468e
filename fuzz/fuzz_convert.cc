// fuzz_convert: arbitrary file bytes through reading and the whole
// conversion. The only outcomes allowed are an SRJ text or one of the
// converter's errors; the text must also hold the properties checked below,
// the file fed in pieces of sizes the input itself chooses must give exactly
// what it gives in one piece, and the converter built with the plain twins
// of its fast routines, fed in pieces of one size and keeping what it reads
// ahead, must give exactly the same.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "common/error.h"
#include "fuzz/conversion.h"

namespace {

// Written here apart from the converter's own check, so that a fault there
// cannot hide itself: shortest forms only, no surrogates, at most U+10FFFF.
bool IsUtf8(std::string_view text) {
  size_t i = 0;
  while (i < text.size()) {
    const auto b0 = static_cast<unsigned char>(text[i]);
    if (b0 < 0x80) {
      ++i;
      continue;
    }
    size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
      length = 2;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
      length = 3;
      if (b0 == 0xE0)
        low = 0xA0;
      if (b0 == 0xED)
        high = 0x9F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
      length = 4;
      if (b0 == 0xF0)
        low = 0x90;
      if (b0 == 0xF4)
        high = 0x8F;
    } else {
      return false;
    }
    if (text.size() - i < length)
      return false;
    const auto b1 = static_cast<unsigned char>(text[i + 1]);
    if (b1 < low || b1 > high)
      return false;
    for (size_t k = 2; k < length; ++k) {
      const auto b = static_cast<unsigned char>(text[i + k]);
      if (b < 0x80 || b > 0xBF)
        return false;
    }
    i += length;
  }
  return true;
}

[[noreturn]] void Fail(const char* what, std::string_view detail) {
  std::fprintf(stderr, "fuzz_convert: %s\n%.*s\n", what,
               static_cast<int>(detail.size() > 2000 ? 2000 : detail.size()),
               detail.data());
  std::abort();
}

void CheckError(const Outcome& outcome) {
  static constexpr std::string_view kKinds[] = {
      common::kListIndexError,
      common::kConvertError,
  };
  for (const std::string_view kind : kKinds) {
    if (outcome.text.size() > kind.size() + 2 &&
        outcome.text.compare(0, kind.size(), kind) == 0 &&
        outcome.text.compare(kind.size(), 2, ": ") == 0) {
      // A conversion error always comes from a line.
      if (outcome.input_line < 1)
        Fail("error without input line", outcome.text);
      return;
    }
  }
  Fail("unexpected error kind", outcome.text);
}

// Every line ends CR LF and no CR or LF stands alone; every line is valid
// UTF-8 except "info" records, where the header date rule may cut through a
// character on purpose.
void CheckDocument(std::string_view text) {
  if (text.size() < 2 || text.substr(text.size() - 2) != "\r\n") {
    Fail("document does not end CR LF", text);
  }
  size_t start = 0;
  while (start < text.size()) {
    const size_t cr = text.find('\r', start);
    const size_t lf = text.find('\n', start);
    if (cr == std::string_view::npos || lf != cr + 1) {
      Fail("line without CR LF end", text.substr(start));
    }
    const std::string_view line = text.substr(start, cr - start);
    if (line.substr(0, 5) != "info\t" && !IsUtf8(line)) {
      Fail("line not valid UTF-8", line);
    }
    start = lf + 1;
  }
}

}  // namespace

// AddressSanitizer keeps freed memory out of use for 256 MB of frees by
// default, so that every input would run in fresh pages, each a page fault,
// until that much has passed. An input is converted three times in well
// under a megabyte of allocations and nothing outlives it: 16 MB still
// catches any use after free within an input, and the pages are reused.
// ASAN_OPTIONS, when set, has the last word.
extern "C" const char* __asan_default_options() {
  return "quarantine_size_mb=16";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  // The sizes of the pieces come from the input itself, read backwards, so
  // that every input is also cut in its own way.
  const std::string split(bytes.rbegin(), bytes.rend());
  const Outcome first = ConvertWithFastRoutines(bytes, std::string(), false);
  const Outcome second =
      ConvertWithFastRoutines(bytes, split.empty() ? "\x01" : split, false);
  if (first.converted != second.converted || first.text != second.text ||
      first.input_line != second.input_line) {
    Fail("the conversion in pieces differs from the one in one piece",
         first.text);
  }
  // Plain routines, pieces of one size, and the bytes read ahead kept
  // rather than fed again.
  const std::string one(1, static_cast<char>(size == 0 ? 0 : data[0] % 64));
  const Outcome plain = ConvertWithPlainRoutines(bytes, one, true);
  if (first.converted != plain.converted || first.text != plain.text ||
      first.input_line != plain.input_line) {
    Fail("the plain routines, or pieces kept, give another conversion",
         first.text);
  }
  if (first.converted) {
    CheckDocument(first.text);
  } else {
    CheckError(first);
  }
  return 0;
}
