// files/keep/replace_target_posix.h: what a save on POSIX keeps of the
// output it replaces: the owner's protection of it, and what its owner set
// on it (owner, group, mode, access list and attributes); and what a new
// output gets.
#ifndef FILES_KEEP_REPLACE_TARGET_POSIX_H_
#define FILES_KEEP_REPLACE_TARGET_POSIX_H_

#include <sys/stat.h>

#include <string>

namespace files {

/// What a save finds at the output's name, links not followed.
struct ExistingOutput {
  /// True when a regular file is there; \a status is then its status.
  bool exists = false;
  struct stat status;
};

/// Looks at \a name in \a directory (files/save/output_place_posix.h) without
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
int CheckReplaceable(int directory, const std::string& name,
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
/// old owner or group gets the narrowed bits and ACL of
/// files/keep/access_list_posix.h: the group it has gets what others had, and
/// the old owner gets an ACL entry with its old rights where the file
/// system keeps ACLs (elsewhere it loses its access). Root, and the owner
/// of a file of its own group, keep both ids. Nothing else passes on:
/// trusted.* and the rest of security.* belong to the file they were made
/// for. The old file is not opened for reading (its attributes are read
/// through /proc/self/fd, or where /proc is missing through a read-only
/// open), so a write-only file is replaced too; a user.* attribute the user
/// may not read is passed over. Returns 0, or the errno of what would leave
/// more people able to read the new file than the old: a failed fstat or
/// fchmod, an access ACL that cannot be read, set or removed (EINVAL for
/// one in a form not known). A new owner or group alone is no failure; any
/// other attribute that cannot be set is passed over.
int PassOnProtections(int directory, const std::string& name,
                      const struct stat& existing, int fd);

/// Gives the temporary file open at \a fd, which takes a name where no
/// output is, what a new output gets: an unnamed file has it already (0666
/// less the umask, or the folder's default ACL); a named one (\a named) is
/// made private again, as it was made (0600, no access ACL): what a new file
/// would get cannot be learnt without making one that others see, and this
/// errs towards fewer readers. Returns 0 or the errno of the failure.
int TakeNewOutputProtections(int fd, bool named);

}  // namespace files

#endif  // FILES_KEEP_REPLACE_TARGET_POSIX_H_
