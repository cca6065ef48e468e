// convert/converter.h: the conversion of a ROZ file fed by its caller.
#ifndef CONVERT_CONVERTER_H_
#define CONVERT_CONVERTER_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/want.h"
#include "convert/header.h"
#include "convert/train.h"
#include "roz/line_reader.h"
#include "roz/tokenizer.h"
#include "srj/document.h"

namespace convert {

/// The rule for an over-long line: it is needed only as far as its first
/// \a count values (a train line as far as the columns read).
class ValuesCut : public roz::LineCut {
 public:
  explicit ValuesCut(size_t count) : count_(count) {}
  size_t KeptEnd(std::string_view text) const override;

 private:
  size_t count_;
  mutable roz::TokenList tokens_;
};

/// The state of one conversion: the header values and the document live for
/// the run; the token list, train record and property list are reused.
///
/// The file comes in pieces from the caller (Feed, or Buffer and Filled),
/// and End ends it; each call converts every line the pieces so far
/// complete, and answers what it wants next (common::Want). The document
/// grows in memory, or streams to a sink (document().StreamTo). An error of
/// a line is thrown as common::AppError with that line's number (from 1);
/// the conversion is over then.
class Converter {
 public:
  Converter();

  /// Pieces may not be fed again from an earlier offset (a pipe): the bytes
  /// read ahead to settle the encoding are kept instead. Before the first.
  void set_keeps_read_ahead(bool keep) { SL_.set_keeps_read_ahead(keep); }

  /// Converts the lines \a piece completes. It begins at the offset the
  /// last answer named.
  common::Want Feed(std::string_view piece);

  /// Where the next bytes may be written instead (see LineReader::Buffer).
  char* Buffer(size_t* room) { return SL_.Buffer(room); }

  /// Converts the lines that the \a size bytes written at Buffer complete.
  common::Want Filled(size_t size);

  /// The file ends where the pieces so far end: kRestart (the encoding
  /// decision needs bytes again), or kDone once the last line is converted.
  common::Want End();

  /// Converts one input line, not fed as a file: header lines (first token
  /// "info") and train lines append their blocks; a line without tokens is
  /// skipped. An error has no line number.
  void ConvertLine(std::string_view line);

  srj::Document& document() { return SRJ_; }

 private:
  enum class Kind { kNone, kHeader, kTrain };

  // Converts the lines the reader holds; what it wants then.
  common::Want Drain();

  // Splits \a line and reads its record; what it was.
  Kind ReadLine(std::string_view line);

  // ConvertLine for a line followed by roz::kLineSlack bytes that may be
  // read, as the reader hands them out.
  void ConvertReadLine(std::string_view line);

  // Reads a line that waits for the encoding decision as it is: an error
  // whose report is plain ASCII fails it the same under either reading, so
  // it is thrown at once, and the rest of the file is not read for a
  // decision. Leaves the header values as they were.
  void TryBeforeDecision(std::string_view line);

  ValuesCut cut_{kTrainColumns};
  roz::LineReader SL_;
  bool settling_ = false;  // the line handed out last waits for the decision
  roz::TokenList SL2_;
  THeader header_;
  TPociagROZ POCIAG_;
  srj::PropertyList S_;
  srj::Document SRJ_;
  // A line given to ConvertLine, with the bytes after it that a line from
  // the reader has.
  std::string padded_line_;
};

/// Converts \a file, held whole in memory: hands it to \a converter in
/// pieces of at most \a piece_size bytes, from where it asks each time,
/// and ends it. Throws what the conversion throws.
void ConvertBytes(Converter& converter, std::string_view file,
                  size_t piece_size = SIZE_MAX);

}  // namespace convert

#endif  // CONVERT_CONVERTER_H_
