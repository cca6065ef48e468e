// files/file_exists.h: whether a path names a file to read, and why not.
#ifndef FILES_FILE_EXISTS_H_
#define FILES_FILE_EXISTS_H_

#include <cstdint>
#include <string>

namespace files {

/// True when \a path names an existing entry that is not a directory; links
/// are followed, so a link counts when its target exists and is no directory.
bool FileExists(const std::string& path);

/// Why a path is no file to read: the system's error code (errno on POSIX,
/// the Windows error code on Windows) and the system's text for it, the
/// text that an open error shows.
struct FileError {
  int64_t code = 0;
  std::string text;
};

/// FileExists that, when it gives false, also fills \a why: for a
/// directory the error of opening one as a file (EISDIR on POSIX,
/// ERROR_ACCESS_DENIED on Windows), otherwise the error with which the test
/// failed. \a why is left alone when it gives true.
bool FileExists(const std::string& path, FileError* why);

}  // namespace files

#endif  // FILES_FILE_EXISTS_H_
