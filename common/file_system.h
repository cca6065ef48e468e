// common/file_system.h: the few file operations the converter needs, on
// POSIX and on Windows (wide API, paths given in UTF-8).
#ifndef COMMON_FILE_SYSTEM_H_
#define COMMON_FILE_SYSTEM_H_

#include <string>
#include <string_view>

namespace common {

/// True when \a path names an existing entry that is not a directory; links
/// are followed, so a link counts when its target exists and is no directory.
bool FileExists(const std::string& path);

/// Reads the whole file. A read that fails after the open ends the reading
/// as the end of the file would. Throws AppError kOpenError with
/// "Unable to open file \"PATH\": SYSTEM TEXT" when it cannot be opened.
std::string ReadWholeFile(const std::string& path);

/// Writes \a data to \a path atomically: a new temporary file with a short
/// name of its own in the same directory, flushed and closed, then renamed
/// over the target. On any failure the temporary file is removed and an
/// existing target stays exactly as it was. Throws AppError kCreateError
/// "Unable to create file \"PATH\": SYSTEM TEXT" when the temporary file
/// cannot be created or the rename fails, kWriteError "Stream write error"
/// when the data cannot be written whole.
void WriteFileAtomically(const std::string& path, std::string_view data);

}  // namespace common

#endif  // COMMON_FILE_SYSTEM_H_
