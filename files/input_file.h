// files/input_file.h: reading a file front to back in pieces.
#ifndef FILES_INPUT_FILE_H_
#define FILES_INPUT_FILE_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "common/byte_source.h"
#include "files/kept_rights.h"

namespace files {

class Folder;

/// A file opened for reading: on POSIX through a descriptor, on Windows
/// through the wide API (the path given in UTF-8). Nothing is mapped.
class InputFile : public common::ByteSource {
 public:
  /// Opens \a path. Throws common::AppError common::kOpenError with
  /// "Unable to open file \"PATH\": SYSTEM TEXT" when it cannot be opened.
  explicit InputFile(const std::string& path);
  /// Opens \a path, a file of \a folder (files/folder.h): on POSIX its
  /// last part is opened in the folder reached, however the path changes
  /// meanwhile. A folder that was not reached is the open error.
  InputFile(const Folder& folder, const std::string& path);
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;
  ~InputFile() override;

  /// The file's owner, group and access list, for the output made of it
  /// (files/kept_rights.h); where they cannot be read, its owner alone may
  /// read it. None on Windows, where a new file takes its folder's
  /// permissions.
  std::optional<FileRights> Rights() const;

  size_t Read(char* data, size_t size) override;
  bool Seek(uint64_t offset) override;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace files

#endif  // FILES_INPUT_FILE_H_
