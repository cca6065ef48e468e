// fuzz_check: arbitrary bytes as one ROZ line. The fault that the check of
// a line finds without raising it must be the error the converter raises
// for that line (kind and message), or none when it converts; and the part
// of the line shown with the fault must be the line's own start.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "common/error.h"
#include "convert/converter.h"
#include "convert/line_check.h"

namespace {

[[noreturn]] void Fail(const char* what, std::string_view line) {
  std::fprintf(stderr, "fuzz_check: %s (line of %zu bytes)\n", what,
               line.size());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view line(reinterpret_cast<const char*>(data), size);
  std::string raised;
  try {
    convert::Converter converter;
    converter.ConvertLine(line);
  } catch (const common::AppError& error) {
    raised = error.kind() + ": " + error.what();
  }
  roz::TokenList SL2;
  convert::LineFault fault;
  const bool found = convert::FindFault(line, SL2, fault);
  const std::string found_text =
      found ? fault.kind + ": " + fault.message : std::string();
  if (found_text != raised) {
    Fail("the check's fault is not the converter's error", line);
  }
  if (found) {
    const std::string shown = fault.before + fault.value + fault.after;
    if (line.substr(0, shown.size()) != shown) {
      Fail("the excerpt is not the start of the line", line);
    }
    if (!fault.cut && shown.size() != line.size()) {
      Fail("an excerpt not cut is not the whole line", line);
    }
  }
  return 0;
}
