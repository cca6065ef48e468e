// common/byte_sink.h: where the converter writes its bytes to.
#ifndef COMMON_BYTE_SINK_H_
#define COMMON_BYTE_SINK_H_

#include <string_view>

namespace common {

/// Bytes written in order, a piece at a time.
class ByteSink {
 public:
  virtual ~ByteSink() = default;

  /// Appends \a bytes. A failure may be thrown at once, or kept by the sink
  /// and raised when the caller completes it (a file saved whole).
  virtual void Write(std::string_view bytes) = 0;
};

}  // namespace common

#endif  // COMMON_BYTE_SINK_H_
