// files/keep/access_list_posix.h: the permissions and access ACL of a new file
// that takes the place of one whose owner or group it could not keep, so
// that nobody may read it who could not read the old one.
#ifndef FILES_KEEP_ACCESS_LIST_POSIX_H_
#define FILES_KEEP_ACCESS_LIST_POSIX_H_

#include <sys/stat.h>

#include <string>

namespace files {

/// The permission bits for a new file in the place of the file of status
/// \a old: \a old's, less the set-user-id bit when the owner is not kept
/// and the set-group-id bit when the group is not kept; without the group,
/// the group bits are \a old's bits for others, since the group the file
/// now has gets no more than everyone else had.
mode_t NarrowMode(const struct stat& old, bool owner_kept, bool group_kept);

/// Sets \a narrowed to the access ACL (the raw system.posix_acl_access
/// value) for the same new file, made from \a old_raw, the old file's ACL,
/// or from \a old's permission bits when \a old_raw is empty. Without the
/// group, the group:: entry takes the rights of other::. Without the
/// owner, every named entry (and group::, when the group is kept) is first
/// lowered to what the old mask let it do, then an entry user:OWNER gives
/// \a old's owner the rights of user::, and the mask becomes the union of
/// the entries it limits: it widens for the old owner alone. Named entries
/// stay. Returns false when \a old_raw is not an ACL in the kernel's form.
bool NarrowAccessList(const std::string& old_raw, const struct stat& old,
                      bool owner_kept, bool group_kept, std::string* narrowed);

}  // namespace files

#endif  // FILES_KEEP_ACCESS_LIST_POSIX_H_
