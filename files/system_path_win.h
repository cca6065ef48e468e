// files/system_path_win.h: UTF-8 paths as the wide Windows API takes them.
#ifndef FILES_SYSTEM_PATH_WIN_H_
#define FILES_SYSTEM_PATH_WIN_H_

#include <string>

namespace files {

/// \a text as the wide API's string type.
const wchar_t* Wide(const std::u16string& text);

/// \a path (UTF-8) for the wide API. A path too long for the classic limit
/// gets the "\\?\" form of its full path, which the limit does not bind.
std::u16string SystemPath(const std::string& path);

/// The full path of \a path in the system's native form ("\??\C:\..."),
/// which a rename through a handle takes.
std::u16string NativePath(const std::string& path);

/// The directory part of \a path with its separator ("" for a bare name,
/// "C:" for a drive-relative one).
std::string DirectoryOf(const std::string& path);

}  // namespace files

#endif  // FILES_SYSTEM_PATH_WIN_H_
