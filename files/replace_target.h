// files/replace_target.h: what a save keeps of the output it replaces: the
// file that symbolic links at the output lead to, the owner's protection of
// it, and what its owner set on it (owner, group, mode, access list and
// attributes on POSIX; the security descriptor, attributes and creation time
// on Windows).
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

#ifdef _WIN32

/// Sets \a file to the file that a save to \a path writes: \a path itself,
/// or, when \a path is a symbolic link, its final target, followed through
/// every link (a relative link is read from the link's own directory). A
/// dangling link gives its missing target, which the save then creates.
/// Returns 0, or the system's code when the links cannot be followed to
/// their end (a loop of links); \a file is then \a path.
SystemError ResolveOutputPath(const std::string& path, std::string* file);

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

/// What a save finds at the output's name, links not followed.
struct ExistingOutput {
  /// True when a regular file is there; \a status is then its status.
  bool exists = false;
  struct stat status;
};

/// Looks at \a name in \a directory (files/output_place_posix.h) without
/// following a link, and returns 0 when the save may put a new file there:
/// nothing is there, or a regular file the running user may write, as
/// faccessat(W_OK) tells (root passes, as an in-place write would).
/// Otherwise the errno that refuses it: ELOOP for a symbolic link, EISDIR for
/// a directory, EPERM for a device or pipe (not replaced by a plain file),
/// EACCES for a file the user may not write or, in a sticky directory that
/// everyone may write, a file that belongs neither to the user nor to the
/// directory's owner (MayFollowLink's rule; root too, whatever the kernel's
/// own setting), or the error of the look. Called when the output is first
/// looked at and again just before the rename, so that what is there then
/// counts.
SystemError CheckReplaceable(int directory, const std::string& name,
                             ExistingOutput* existing);

/// Gives the temporary file open at \a fd what the regular file \a name in
/// \a directory, of status \a existing, carries, so that nobody may read the
/// new file who could not read the old one. In this order: its owner and
/// group (fchown; after any failure, the group alone), then fstat tells
/// which of them the file really has; without an access ACL on the old file
/// and with its owner, the removal of one the new file inherited from the
/// directory's default ACL; its permission bits (fchmod, after the change
/// of owner that clears set-id bits); its access ACL, as the raw
/// system.posix_acl_access attribute, last, since it sets the group bits as
/// its mask; then its user.* attributes (in place of any the temporary file
/// has) and its security.selinux label. A new file that could not get the
/// old owner or group gets files/kept_rights.h's KeptRights, so that nobody
/// may do with it what they could not do with the old one: the old group
/// keeps its rights through an entry group:OLD, the group the file has gets
/// no more than others and every group entry had, and the old owner keeps
/// its rights through user:OLD, where the file system keeps ACLs; elsewhere
/// the group and others get what all the classes they take in had (the old
/// owner then loses its access). Root, and the owner of a file of its own
/// group, keep both ids. Nothing else passes on:
/// trusted.* and the rest of security.* belong to the file they were made
/// for. The old file is not opened for reading (its attributes are read
/// through /proc/self/fd, or where /proc is missing through a read-only
/// open), so a write-only file is replaced too; a user.* attribute the user
/// may not read is passed over. Returns 0, or the errno of what would leave
/// more people able to read the new file than the old: a failed fstat or
/// fchmod, an access ACL that cannot be read, set or removed (EINVAL for
/// one in a form not known). A new owner or group alone is no failure; any
/// other attribute that cannot be set is passed over.
SystemError PassOnProtections(int directory, const std::string& name,
                              const struct stat& existing, int fd);

#endif

}  // namespace files

#endif  // FILES_REPLACE_TARGET_H_
