// convert/line_check.h: the lines of a ROZ file read without writing: what
// is wrong with each bad line, and the record of each train.
#ifndef CONVERT_LINE_CHECK_H_
#define CONVERT_LINE_CHECK_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "convert/header.h"
#include "convert/train.h"
#include "roz/tokenizer.h"

namespace convert {

/// Characters of a bad line shown with its fault.
inline constexpr size_t kExcerptCharacters = 200;

/// What is wrong with one line: the report the converter gives for it, and
/// where in the line the fault lies.
struct LineFault {
  int64_t line = 0;     // number of the line, from 1
  std::string kind;     // common::kListIndexError or common::kConvertError
  std::string message;  // the report's message
  bool header = false;  // a header line (first value "info")
  size_t values = 0;    // values of the line, counted up to kTrainColumns
  size_t index = 0;     // index (from 0) of the value missing or bad
  // The first kExcerptCharacters characters of the line in three parts:
  // before the value at fault, the value (empty where it is missing), and
  // after it; cut when the line goes on beyond them.
  std::string before;
  std::string value;
  std::string after;
  bool cut = false;
};

/// Finds the fault the converter reports for \a line, without raising it:
/// the first missing value or invalid integer in reading order. The line
/// is split into \a SL2. False, with \a fault left as it was, when the
/// line converts.
bool FindFault(std::string_view line, roz::TokenList& SL2, LineFault& fault);

/// Reads the lines of a file without writing anything: the converter's
/// check (Converter::Check) hands it each line.
class LineCheck {
 public:
  /// What a reading of the lines gives.
  class Listener {
   public:
    virtual ~Listener() = default;
    /// A bad line.
    virtual void Fault(const LineFault& fault) = 0;
    /// A good header line: the header values as it leaves them.
    virtual void Header(const THeader& header) { (void)header; }
    /// Whether Train is wanted: the records are read only then.
    virtual bool WantsTrains() const { return false; }
    /// A train line that reads well: its record, under the header values
    /// the lines before it set. Text fields refer into the line (Value).
    virtual void Train(const THeader& header, const TPociagROZ& POCIAG) {
      (void)header;
      (void)POCIAG;
    }
  };

  /// Reads \a line, number \a number (from 1), followed by roz::kLineSlack
  /// bytes that may be read as a line from the reader is: its fault goes
  /// to \a listener, or, for a good train line, its record if the listener
  /// wants it; a good header line sets the header values, which go to the
  /// listener.
  void Line(std::string_view line, int64_t number, Listener& listener);

  /// The header values the lines read so far set.
  const THeader& header() const { return header_; }

 private:
  roz::TokenList SL2_;
  THeader header_;
  TPociagROZ POCIAG_;
  LineFault fault_;
};

}  // namespace convert

#endif  // CONVERT_LINE_CHECK_H_
