// convert/header.h: the header ("info") line of a ROZ file.
#ifndef CONVERT_HEADER_H_
#define CONVERT_HEADER_H_

#include <string>

#include "roz/tokenizer.h"
#include "srj/document.h"

namespace convert {

/// The timetable values that header lines set; they live for the whole run.
struct THeader {
  std::string ROZPOST;
  std::string ROZROK;
  std::string ROZAUTOR;
  std::string ROZOPIS;
  std::string ROZDATAPT;
};

/// Updates \a header from tokens 1 to 4 of a header line. Throws the list
/// index error for a line of fewer than 5 tokens.
void ReadHeader(const roz::TokenList& SL2, THeader& header);

/// Appends the optional "info" line of \a header, its empty line, the two
/// "format" lines and an empty line.
void WriteHeader(const THeader& header, srj::PropertyList& S,
                 srj::Document& SRJ);

}  // namespace convert

#endif  // CONVERT_HEADER_H_
