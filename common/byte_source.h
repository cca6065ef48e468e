// common/byte_source.h: where the converter reads its bytes from.
#ifndef COMMON_BYTE_SOURCE_H_
#define COMMON_BYTE_SOURCE_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

namespace common {

/// Bytes read in order, a piece at a time.
class ByteSource {
 public:
  virtual ~ByteSource() = default;

  /// Reads up to \a size bytes into \a data; returns how many, 0 at the
  /// end. A read that fails throws common::AppError common::kReadError
  /// ("Stream read error"): a file that cannot be read to its end is not
  /// taken for a shorter one.
  virtual size_t Read(char* data, size_t size) = 0;

  /// Goes back (or forth) to byte \a offset from the start, so that the
  /// next Read begins there. False when the source cannot do that (a pipe).
  virtual bool Seek(uint64_t offset) = 0;
};

/// Bytes held in memory, handed out at most \a piece_size at a time (tests
/// and fuzzers use it to cut a file anywhere).
class MemorySource : public ByteSource {
 public:
  explicit MemorySource(std::string bytes, size_t piece_size = SIZE_MAX)
      : bytes_(std::move(bytes)), piece_size_(piece_size) {}

  size_t Read(char* data, size_t size) override;
  bool Seek(uint64_t offset) override;

 private:
  std::string bytes_;
  size_t piece_size_;
  size_t position_ = 0;
};

}  // namespace common

#endif  // COMMON_BYTE_SOURCE_H_
