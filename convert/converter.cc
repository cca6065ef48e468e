// convert/converter.cc: the line loop that turns ROZ lines into a document.
#include "convert/converter.h"

#include <cstdint>

#include "common/error.h"
#include "convert/train_block.h"

namespace convert {

void Converter::ConvertLine(std::string_view line) {
  SL2_.Tokenize(line);
  if (SL2_.size() == 0) {
    return;
  }
  if (SL2_.At(0) == "info") {
    ConvertHeader(SL2_, header_, S_, SRJ_);
  } else {
    ReadTrain(SL2_, POCIAG_);
    WriteTrainBlock(POCIAG_, header_.ROZPOST, S_, SRJ_);
  }
}

void Converter::ConvertLines(const roz::LineList& SL) {
  const size_t count = SL.size();
  for (size_t i = 0; i < count; ++i) {
    try {
      ConvertLine(SL.Line(i));
    } catch (common::AppError& error) {
      error.set_input_line(static_cast<int64_t>(i) + 1);
      throw;
    }
  }
}

}  // namespace convert
