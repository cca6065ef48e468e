// common/want.h: what a reader fed by its caller asks for next.
#ifndef COMMON_WANT_H_
#define COMMON_WANT_H_

#include <cstdint>

namespace common {

/// The answer of a reader that its caller feeds a piece at a time (in the
/// manner of zlib's inflate or expat's XML_Parse): after every piece, and
/// after the end of the file, it says what it needs next.
struct Want {
  enum Kind {
    /// The next piece of the file, from byte `offset` on: where the pieces
    /// fed so far end.
    kMore,
    /// Pieces again from the earlier byte `offset` on: the reader read ahead
    /// to settle something and needs those bytes once more. A caller that
    /// cannot go back (a pipe) says so beforehand, and is never asked.
    kRestart,
    /// Nothing more: the file is read to the end the reader knows for it, or
    /// the reading failed. Further pieces are ignored.
    kDone,
  };

  Kind kind = kMore;
  /// Byte of the file (from 0, a byte order mark included) that the next
  /// piece begins at.
  uint64_t offset = 0;

  bool done() const { return kind == kDone; }
};

}  // namespace common

#endif  // COMMON_WANT_H_
