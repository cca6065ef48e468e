// common/byte_source.cc: bytes in memory, handed out in pieces.
#include "common/byte_source.h"

#include <cstring>

namespace common {

size_t MemorySource::Read(char* data, size_t size) {
  size_t n = bytes_.size() - position_;
  n = n < size ? n : size;
  n = n < piece_size_ ? n : piece_size_;
  std::memcpy(data, bytes_.data() + position_, n);
  position_ += n;
  return n;
}

bool MemorySource::Seek(uint64_t offset) {
  position_ =
      offset < bytes_.size() ? static_cast<size_t>(offset) : bytes_.size();
  return true;
}

}  // namespace common
