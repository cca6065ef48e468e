// fuzz/conversion.cc: see conversion.h.
#include "fuzz/conversion.h"

#include <memory>
#include <utility>

#include "common/byte_source.h"
#include "common/error.h"
#include "convert/converter.h"
#include "roz/line_reader.h"

#if defined(MIRTALON_PLAIN_ROUTINES)
Outcome ConvertWithPlainRoutines(std::string bytes, size_t piece_size) {
#else
Outcome ConvertWithFastRoutines(std::string bytes, size_t piece_size) {
#endif
  Outcome outcome;
  try {
    roz::LineReader lines(
        std::make_unique<common::MemorySource>(std::move(bytes), piece_size));
    convert::Converter converter;
    converter.ConvertLines(lines);
    outcome.converted = true;
    outcome.text = converter.document().text();
  } catch (const common::AppError& error) {
    outcome.text = error.kind() + ": " + error.what();
    outcome.input_line = error.input_line();
  }
  return outcome;
}
