// convert/converter.h: the line loop that turns ROZ lines into a document.
#ifndef CONVERT_CONVERTER_H_
#define CONVERT_CONVERTER_H_

#include <string>
#include <string_view>

#include "convert/header.h"
#include "convert/train.h"
#include "roz/line_reader.h"
#include "roz/tokenizer.h"
#include "srj/document.h"

namespace convert {

/// The state of one conversion: the header values and the document live for
/// the run; the token list, train record and property list are reused.
class Converter {
 public:
  /// Converts one input line: header lines (first token "info") and train
  /// lines append their blocks; a line without tokens is skipped.
  void ConvertLine(std::string_view line);

  /// Converts every line of \a SL in order. An error raised by a line gets
  /// that line's number (from 1) and is rethrown; the read error of the
  /// file gets none.
  void ConvertLines(roz::LineReader& SL);

  srj::Document& document() { return SRJ_; }

 private:
  enum class Kind { kNone, kHeader, kTrain };

  // Splits \a line and reads its record; what it was.
  Kind ReadLine(std::string_view line);

  // ConvertLine for a line followed by LineReader::kLineSlack bytes that
  // may be read, as the reader hands them out.
  void ConvertReadLine(std::string_view line);

  // The line \a SL handed out last, read under the encoding of the whole
  // file. Until a line holds a byte of 0x80 or above the encoding is left
  // open; a line that fails with a report in plain ASCII fails the same way
  // under either reading, so its report needs no decision.
  std::string_view SettledLine(roz::LineReader& SL, std::string_view line);

  roz::TokenList SL2_;
  THeader header_;
  TPociagROZ POCIAG_;
  srj::PropertyList S_;
  srj::Document SRJ_;
  // A line given to ConvertLine, with the bytes after it that a line from
  // the reader has.
  std::string padded_line_;
};

}  // namespace convert

#endif  // CONVERT_CONVERTER_H_
