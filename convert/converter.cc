// convert/converter.cc: the line loop that turns ROZ lines into a document.
#include "convert/converter.h"

#include <algorithm>
#include <cstdint>

#include "common/error.h"
#include "convert/train_block.h"

namespace convert {

Converter::Kind Converter::ReadLine(std::string_view line) {
  SL2_.Tokenize(line, kTrainColumns);
  if (SL2_.size() == 0) {
    return Kind::kNone;
  }
  if (SL2_.At(0) == "info") {
    ReadHeader(SL2_, header_);
    return Kind::kHeader;
  }
  ReadTrain(SL2_, POCIAG_);
  return Kind::kTrain;
}

void Converter::ConvertLine(std::string_view line) {
  padded_line_.assign(line);
  padded_line_.resize(line.size() + roz::LineReader::kLineSlack);
  ConvertReadLine(std::string_view(padded_line_.data(), line.size()));
}

void Converter::ConvertReadLine(std::string_view line) {
  static_assert(roz::LineReader::kLineSlack >= srj::kTextSlack);
  switch (ReadLine(line)) {
  case Kind::kNone:
    break;
  case Kind::kHeader:
    WriteHeader(header_, S_, SRJ_);
    break;
  case Kind::kTrain:
    WriteTrainBlock(POCIAG_, header_.ROZPOST, SRJ_);
    break;
  }
}

std::string_view Converter::SettledLine(roz::LineReader& SL,
                                        std::string_view line) {
  const THeader before = header_;
  try {
    ReadLine(line);
  } catch (const common::AppError& error) {
    const std::string_view report = error.what();
    if (std::all_of(report.begin(), report.end(), [](char c) {
          return static_cast<unsigned char>(c) < 0x80;
        })) {
      throw;
    }
  }
  header_ = before;
  return SL.Settle();
}

void Converter::ConvertLines(roz::LineReader& SL) {
  SL.set_values_needed(kTrainColumns);
  std::string_view line;
  for (;;) {
    SL.SkipBlankLines();
    if (!SL.Next(line)) {
      break;
    }
    try {
      if (SL.provisional()) [[unlikely]] {
        line = SettledLine(SL, line);
      }
      ConvertReadLine(line);
    } catch (common::AppError& error) {
      // A file that cannot be read fails as a whole, not at a line.
      if (error.kind() != common::kReadError)
        error.set_input_line(SL.number());
      throw;
    }
  }
}

}  // namespace convert
