// files/file_exists_posix.cc: whether a path names a file, on POSIX systems.
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "files/file_exists.h"

namespace files {

bool FileExists(const std::string& path) { return FileExists(path, nullptr); }

bool FileExists(const std::string& path, FileError* why) {
  struct stat st;
  int error = 0;
  if (stat(path.c_str(), &st) != 0)
    error = errno;
  else if (S_ISDIR(st.st_mode))
    error = EISDIR;
  if (error != 0 && why != nullptr)
    *why = {error, std::strerror(error)};
  return error == 0;
}

}  // namespace files
