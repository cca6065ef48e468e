// common/file_contents.cc
#include "common/file_contents.h"

#include <utility>

namespace common {

FileContents& FileContents::operator=(const FileContents& other) {
  if (this != &other) {
    // Copied before Reset, so that a failed allocation leaves the old contents untouched.
    std::string copy(other.bytes());
    Reset();
    owned_ = std::move(copy);
  }
  return *this;
}

FileContents::FileContents(FileContents&& other) noexcept
    : owned_(std::move(other.owned_)),
      data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      release_(std::exchange(other.release_, nullptr)) {
  // A moved-from string has unspecified contents; clearing it makes other.bytes() empty.
  other.owned_.clear();
}

FileContents& FileContents::operator=(FileContents&& other) noexcept {
  // Without this test a self-move would release the very bytes it is to keep.
  if (this != &other) {
    Reset();
    owned_ = std::move(other.owned_);
    other.owned_.clear();
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
    release_ = std::exchange(other.release_, nullptr);
  }
  return *this;
}

void FileContents::Reset() {
  if (release_ != nullptr) {
    release_(data_, size_);
  }
  owned_.clear();
  owned_.shrink_to_fit();
  data_ = nullptr;
  size_ = 0;
  // A null release_ marks the string form, so a later Reset or the destructor does not give lent
  // memory back twice.
  release_ = nullptr;
}

}  // namespace common
