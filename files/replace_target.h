// files/replace_target.h: what a save keeps of the output it replaces: the
// file that symbolic links at the output lead to, the owner's protection of
// it, and what its owner set on it (owner, group and mode on POSIX; the
// security descriptor, attributes and creation time on Windows).
#ifndef FILES_REPLACE_TARGET_H_
#define FILES_REPLACE_TARGET_H_

#include <string>

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace files {

#ifdef _WIN32
/// A system error code (GetLastError), 0 for none.
using SystemError = unsigned long;
#else
/// An errno value, 0 for none.
using SystemError = int;
#endif

/// Sets \a file to the file that a save to \a path writes: \a path itself,
/// or, when \a path is a symbolic link, its final target, followed through
/// every link (a relative link is read from the link's own directory). A
/// dangling link gives its missing target, which the save then creates.
/// Returns 0, or the system's code when the links cannot be followed to
/// their end (a loop of links); \a file is then \a path.
SystemError ResolveOutputPath(const std::string& path, std::string* file);

#ifdef _WIN32

/// Returns 0 when the save may put a new file in the place of \a file:
/// it does not exist, or it has no read-only attribute and ProbeWritable
/// allows it. Otherwise ERROR_ACCESS_DENIED, which an in-place write would
/// meet.
SystemError CheckReplaceable(const std::string& file);

/// Opens \a file to write its data, sharing it in every way, and closes it
/// again: ERROR_ACCESS_DENIED when that is refused (the read-only attribute,
/// or an access list that denies the user writing). 0 otherwise: the file
/// is writable, missing (a new output), a folder (left to the rename to
/// refuse), held open by another program (left to the rename to wait for),
/// or unreachable for a reason the save itself meets and reports.
SystemError ProbeWritable(const std::string& file);

/// Gives the temporary file \a temporary (a HANDLE opened with WRITE_DAC
/// and FILE_WRITE_ATTRIBUTES, and WRITE_OWNER when \a may_set_owner) what
/// the existing \a file carries: its access list (its permissions); with
/// \a may_set_owner, its owner and group where the system allows them
/// (the owner must be the user running the program, or a group the user
/// may make the owner of files, such as Administrators; no privilege is
/// enabled for it), else its group alone where allowed, else the owner and
/// group any new file of the user gets; its hidden, system and archive
/// attributes; and its creation time. Nothing when \a file does not exist.
/// Returns 0, or the system's code when the access list or the attributes
/// cannot be set.
SystemError PassOnAttributes(const std::string& file, void* temporary,
                             bool may_set_owner);

#else

/// Returns 0 when the save may put a new file in the place of \a file;
/// \a exists tells whether a regular file is there, \a existing holds its
/// status. A missing file may be created; an existing one must be writable
/// by the running user, as access(W_OK) tells (root passes, as an in-place
/// write would), and be a regular file: a device or pipe is not replaced by
/// a plain file (EPERM). A directory is left to the rename to refuse.
/// Otherwise returns the errno that refuses it.
SystemError CheckReplaceable(const std::string& file, struct stat* existing,
                             bool* exists);

/// Gives the temporary file open at \a fd the owner, group and permission
/// bits of \a existing: fchown(fd, uid, gid); when refused (EPERM),
/// fchown(fd, -1, gid); when refused too, its own owner and group stay.
/// Then fchmod(fd, mode), last, since a change of owner clears the set-id
/// bits. Returns 0, or the errno of a failed fchmod.
SystemError PassOnOwnerAndMode(int fd, const struct stat& existing);

#endif

}  // namespace files

#endif  // FILES_REPLACE_TARGET_H_
