// files/input/input_file.h: reading an input front to back in pieces.
#ifndef FILES_INPUT_INPUT_FILE_H_
#define FILES_INPUT_INPUT_FILE_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace files {

class Folder;

/// A file opened for reading: on POSIX through a descriptor, on Windows
/// through the wide API (the path given in UTF-8). Nothing is mapped.
class InputFile {
 public:
  /// Opens \a path, a file of \a folder (files/input/folder.h), which need
  /// not outlive it. On POSIX its last part is opened in the folder reached,
  /// however the path changes meanwhile, and a link there is followed only
  /// as the rule for shared folders allows, as the folders on the way are
  /// (files/input/link_walk_posix.h; "Permission denied" for a link the rule
  /// refuses). Throws common::AppError common::kOpenError with "Unable to
  /// open file \"PATH\": SYSTEM TEXT" when it cannot be opened, the folder
  /// not reached included.
  InputFile(const Folder& folder, const std::string& path);
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;
  ~InputFile();

  /// Reads up to \a size bytes into \a data; returns how many, 0 at the
  /// end. A read that fails throws common::AppError common::kReadError
  /// ("Stream read error"): a file that cannot be read to its end is not
  /// taken for a shorter one.
  size_t Read(char* data, size_t size);

  /// Goes to byte \a offset from the start, so that the next Read begins
  /// there. False when the file cannot do that (a pipe).
  bool Seek(uint64_t offset);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace files

#endif  // FILES_INPUT_INPUT_FILE_H_
