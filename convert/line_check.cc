// convert/line_check.cc
#include "convert/line_check.h"

#include "common/error.h"
#include "convert/integer.h"

namespace convert {

namespace {

// Values a header line needs: "info" and four more.
constexpr size_t kHeaderValues = 5;
// Values a train line needs; the two after them are optional.
constexpr size_t kTrainValues = 47;
// The two integer columns of a train line.
constexpr size_t kHierColumn = 11;
constexpr size_t kColourColumn = 28;

// The first column from \a index on that a train line is read at: columns
// 14, 19, 20 and 22 are not read.
size_t FirstReadFrom(size_t index) {
  switch (index) {
  case 14:
    return 15;
  case 19:
  case 20:
    return 21;
  case 22:
    return 23;
  default:
    return index;
  }
}

// Where the first kExcerptCharacters characters of \a line end.
size_t ExcerptEnd(std::string_view line) {
  size_t characters = 0;
  for (size_t i = 0; i < line.size(); ++i) {
    if ((static_cast<unsigned char>(line[i]) & 0xC0) != 0x80) {
      if (characters == kExcerptCharacters) {
        return i;
      }
      ++characters;
    }
  }
  return line.size();
}

// The excerpt of \a line with bytes [from, to) marked.
void Excerpt(std::string_view line, size_t from, size_t to, LineFault& fault) {
  const size_t end = ExcerptEnd(line);
  from = from < end ? from : end;
  to = to < end ? to : end;
  fault.before.assign(line.substr(0, from));
  fault.value.assign(line.substr(from, to - from));
  fault.after.assign(line.substr(to, end - to));
  fault.cut = end < line.size();
}

// Where token \a index of \a SL2 (a view into \a line) starts and ends.
size_t Start(std::string_view line, const roz::TokenList& SL2, size_t index) {
  return static_cast<size_t>(SL2[index].data() - line.data());
}
size_t End(std::string_view line, const roz::TokenList& SL2, size_t index) {
  return Start(line, SL2, index) + SL2[index].size();
}

void Missing(std::string_view line, const roz::TokenList& SL2, size_t index,
             LineFault& fault) {
  fault.kind = common::kListIndexError;
  fault.message = common::ListIndexMessage(static_cast<int64_t>(index));
  fault.index = index;
  const size_t end = End(line, SL2, SL2.size() - 1);
  Excerpt(line, end, end, fault);
}

// The integer column \a index: true, with \a fault filled, when it is bad.
bool BadInteger(std::string_view line, const roz::TokenList& SL2,
                size_t index, LineFault& fault) {
  int32_t number = 0;
  if (SL2.size() <= index || TryReadInteger(SL2[index], number)) {
    return false;
  }
  fault.kind = common::kConvertError;
  fault.message = InvalidIntegerMessage(SL2[index]);
  fault.index = index;
  Excerpt(line, Start(line, SL2, index), End(line, SL2, index), fault);
  return true;
}

}  // namespace

bool FindFault(std::string_view line, roz::TokenList& SL2, LineFault& fault) {
  SL2.Tokenize(line, kTrainColumns);
  const size_t n = SL2.size();
  if (n == 0) {
    return false;
  }
  const bool header = SL2[0] == "info";
  if (header) {
    if (n >= kHeaderValues) {
      return false;
    }
    Missing(line, SL2, n, fault);
  } else if (!BadInteger(line, SL2, kHierColumn, fault) &&
             !BadInteger(line, SL2, kColourColumn, fault)) {
    // Both integer columns come before the first missing one.
    if (n >= kTrainValues) {
      return false;
    }
    Missing(line, SL2, FirstReadFrom(n), fault);
  }
  fault.header = header;
  fault.values = n;
  return true;
}

void LineCheck::Line(std::string_view line, int64_t number,
                     Listener& listener) {
  if (FindFault(line, SL2_, fault_)) {
    fault_.line = number;
    listener.Fault(fault_);
    return;
  }
  if (SL2_.size() == 0) {
    return;
  }
  // The line reads well: reading it raises nothing.
  if (SL2_[0] == "info") {
    ReadHeader(SL2_, header_);
    listener.Header(header_);
  } else if (listener.WantsTrains()) {
    ReadTrain(SL2_, POCIAG_);
    listener.Train(header_, POCIAG_);
  }
}

}  // namespace convert
