// convert/converter.h: the line loop that turns ROZ lines into a document.
#ifndef CONVERT_CONVERTER_H_
#define CONVERT_CONVERTER_H_

#include <string_view>

#include "convert/header.h"
#include "convert/train.h"
#include "roz/line_list.h"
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
  /// that line's number (from 1) and is rethrown.
  void ConvertLines(const roz::LineList& SL);

  srj::Document& document() { return SRJ_; }

 private:
  roz::TokenList SL2_;
  THeader header_;
  TPociagROZ POCIAG_;
  srj::PropertyList S_;
  srj::Document SRJ_;
};

}  // namespace convert

#endif  // CONVERT_CONVERTER_H_
