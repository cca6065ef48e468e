// files/system_path_win.h: UTF-8 paths as the wide Windows API takes them.
#ifndef FILES_SYSTEM_PATH_WIN_H_
#define FILES_SYSTEM_PATH_WIN_H_

#include <string>
#include <string_view>

namespace files {

/// \a text as the wide API's string type: its characters where they lie,
/// ended by a NUL when \a text is a whole std::u16string.
const wchar_t* Wide(std::u16string_view text);

/// \a path (UTF-8) for the wide API: LongPathForm of it and its full path.
std::u16string SystemPath(const std::string& path);

/// \a path as the wide API takes it, given its \a full path
/// (GetFullPathNameW; empty when the system could not tell): \a path as it
/// is while both are short of the classic limit (MAX_PATH less 12, the
/// limit of a folder), otherwise the "\\?\" form of \a full, which the
/// limit does not bind ("\\?\UNC\server\share\..." for a network path).
/// The length of the full path decides, so a short relative path in a deep
/// working folder gets the long form too. A path in the "\\?\" form stays
/// as it is.
std::u16string LongPathForm(const std::u16string& path,
                            const std::u16string& full);

/// The full path \a full in the system's native form, which a rename
/// through a handle takes: "\??\" in place of a leading "\\?\" or "\\.\",
/// "\??\UNC\server\share\..." for a network path "\\server\share\...",
/// "\??\" before any other ("C:\...").
std::u16string NativeForm(const std::u16string& full);

/// The full path of \a path (GetFullPathNameW; \a path itself when the
/// system cannot tell) in NativeForm.
std::u16string NativePath(const std::string& path);

/// The directory part of \a path with its separator ("" for a bare name,
/// "C:" for a drive-relative one).
std::string DirectoryOf(const std::string& path);

}  // namespace files

#endif  // FILES_SYSTEM_PATH_WIN_H_
