// fuzz/conversion.cc: see conversion.h.
#include "fuzz/conversion.h"

#include <algorithm>
#include <utility>

#include "common/error.h"
#include "common/want.h"
#include "convert/converter.h"

namespace {

// Feeds \a bytes to \a converter in pieces whose sizes come from \a split
// in turn, from where it asks each time, and ends it.
void FeedInPieces(convert::Converter& converter, const std::string& bytes,
                  const std::string& split) {
  common::Want want;
  size_t turn = 0;
  while (!want.done()) {
    const size_t at =
        static_cast<size_t>(std::min<uint64_t>(want.offset, bytes.size()));
    if (at == bytes.size()) {
      want = converter.End();
      continue;
    }
    size_t size = SIZE_MAX;
    if (!split.empty()) {
      // Mostly short pieces, now and then a long one.
      const auto c = static_cast<unsigned char>(split[turn++ % split.size()]);
      size = c < 0xF0 ? 1 + c % 64 : 1 + size_t{c} * 64;
    }
    want = converter.Feed(std::string_view(bytes).substr(at, size));
  }
}

}  // namespace

#if defined(MIRTALON_PLAIN_ROUTINES)
Outcome ConvertWithPlainRoutines(const std::string& bytes,
                                 const std::string& split, bool keeps) {
#else
Outcome ConvertWithFastRoutines(const std::string& bytes,
                                const std::string& split, bool keeps) {
#endif
  Outcome outcome;
  try {
    convert::Converter converter;
    converter.set_keeps_read_ahead(keeps);
    FeedInPieces(converter, bytes, split);
    outcome.converted = true;
    outcome.text = converter.document().text();
  } catch (const common::AppError& error) {
    outcome.text = error.kind() + ": " + error.what();
    outcome.input_line = error.input_line();
  }
  return outcome;
}
