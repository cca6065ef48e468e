// common/file_contents.h: the bytes of a file read whole.
#ifndef COMMON_FILE_CONTENTS_H_
#define COMMON_FILE_CONTENTS_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace common {

/// The bytes of a file, held either in a string of its own or in memory
/// that the system lent (a mapping of the file), which is given back when
/// the contents are released.
class FileContents {
 public:
  /// How lent memory is given back.
  using Release = void (*)(const char* data, size_t size);

  FileContents() = default;
  explicit FileContents(std::string owned) : owned_(std::move(owned)) {}
  /// Takes over \a size bytes at \a data, given back with \a release.
  FileContents(const char* data, size_t size, Release release)
      : data_(data), size_(size), release_(release) {}

  /// A copy always owns its bytes.
  FileContents(const FileContents& other) : owned_(other.bytes()) {}
  FileContents& operator=(const FileContents& other);
  FileContents(FileContents&& other) noexcept;
  FileContents& operator=(FileContents&& other) noexcept;
  ~FileContents() { Reset(); }

  std::string_view bytes() const {
    return release_ != nullptr ? std::string_view(data_, size_)
                               : std::string_view(owned_);
  }

  /// Gives the bytes back and leaves the contents empty.
  void Reset();

 private:
  std::string owned_;
  const char* data_ = nullptr;
  size_t size_ = 0;
  Release release_ = nullptr;
};

}  // namespace common

#endif  // COMMON_FILE_CONTENTS_H_
