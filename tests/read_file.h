// tests/read_file.h: the bytes of a file, read through the converter's own
// input file.
#ifndef TESTS_READ_FILE_H_
#define TESTS_READ_FILE_H_

#include <string>

#include "files/input/folder.h"
#include "files/input/input_file.h"

namespace files {

/// Reads the whole file at \a path; throws as InputFile does.
inline std::string ReadFile(const std::string& path) {
  InputFile file(Folder(path), path);
  std::string bytes;
  char piece[65536];
  while (const size_t n = file.Read(piece, sizeof piece)) {
    bytes.append(piece, n);
  }
  return bytes;
}

}  // namespace files

#endif  // TESTS_READ_FILE_H_
