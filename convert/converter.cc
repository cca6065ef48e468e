// convert/converter.cc: the line loop that turns ROZ lines into a document.
#include "convert/converter.h"

#include <algorithm>
#include <cstdint>

#include "common/error.h"
#include "convert/train_block.h"

namespace convert {

// With fewer than count_ values there is no end to give, hence npos. The tokens are views into
// text, so pointer subtraction turns the end of the last one into an offset: 3 bytes starting at
// byte 4 give 7.
size_t ValuesCut::KeptEnd(std::string_view text) const {
  tokens_.Tokenize(text, count_);
  if (tokens_.size() < count_) {
    return std::string_view::npos;
  }
  const std::string_view last = tokens_[count_ - 1];
  return static_cast<size_t>(last.data() + last.size() - text.data());
}

// cut_ is declared before SL_, so it is already constructed when its address is handed over.
Converter::Converter() : SL_(&cut_) {}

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
  padded_line_.resize(line.size() + roz::kLineSlack);
  ConvertReadLine(std::string_view(padded_line_.data(), line.size()));
}

void Converter::ConvertReadLine(std::string_view line) {
  static_assert(roz::kLineSlack >= srj::kTextSlack);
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

void Converter::TryBeforeDecision(std::string_view line) {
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
  // The line is read again once the encoding is settled. ReadHeader keeps the previous ROZDATAPT
  // when the date is not 10 bytes long, so a date left by this trial could otherwise survive into
  // the output.
  header_ = before;
}

common::Want Converter::Feed(std::string_view piece) {
  SL_.Feed(piece);
  return Drain();
}

common::Want Converter::Filled(size_t size) {
  SL_.Filled(size);
  return Drain();
}

common::Want Converter::End() {
  SL_.End();
  return Drain();
}

common::Want Converter::Drain() {
  std::string_view line;
  try {
    for (;;) {
      // settling_ outlives the call: while Settled has no answer the loop ends, and the next piece
      // or End resumes here with the same line instead of taking a new one.
      if (settling_) [[unlikely]] {
        if (!SL_.Settled(line)) {
          break;
        }
        settling_ = false;
      } else {
        SL_.SkipBlankLines();
        if (!SL_.Next(line)) {
          break;
        }
        if (SL_.provisional()) [[unlikely]] {
          TryBeforeDecision(line);
          SL_.Settle();
          settling_ = true;
          continue;
        }
      }
      ConvertReadLine(line);
    }
  } catch (common::AppError& error) {
    // Caught by reference, so the bare throw passes on the same object with its line number.
    error.set_input_line(SL_.number());
    throw;
  }
  const common::Want want = SL_.want();
  if (want.done()) {
    SL_.Close();
  }
  return want;
}

void ConvertBytes(Converter& converter, std::string_view file,
                  size_t piece_size) {
  common::Want want;
  while (!want.done()) {
    // Clamping keeps substr in range. A 10-byte file with piece_size 4 is fed as 4, 4 and 2 bytes,
    // then the empty rest calls End; a kRestart makes the rest non-empty again.
    const std::string_view rest = file.substr(
        static_cast<size_t>(std::min<uint64_t>(want.offset, file.size())));
    want = rest.empty() ? converter.End()
                        : converter.Feed(rest.substr(0, piece_size));
  }
}

}  // namespace convert
