// files/input/link_walk_posix.h: paths followed one part at a time on
// directory descriptors, every link on the way under the rule the kernel
// applies to links in shared folders, for the input, its folder and the
// output alike.
#ifndef FILES_INPUT_LINK_WALK_POSIX_H_
#define FILES_INPUT_LINK_WALK_POSIX_H_

#include <sys/stat.h>

#include <string>

#include "files/descriptor_posix.h"

namespace files {

/// True when the running user (effective user id) may follow a link owned
/// by \a link_owner that lies in a directory of status \a directory: always,
/// unless the directory is sticky and world-writable (/tmp); then only a
/// link of the user's own or of the directory's owner. Root is no exception.
bool MayFollowLink(const struct stat& directory, uid_t link_owner);

/// Reaches the folder \a path (the current folder when it is empty) one
/// part at a time on directory descriptors, each part opened with
/// O_PATH|O_NOFOLLOW|O_DIRECTORY (a folder the user may only pass through
/// will do), every link on the way followed as MayFollowLink allows (a
/// relative link read from its own directory, ".." as the system takes it),
/// up to 40 links. Returns 0 and sets \a folder, or the errno that stops it,
/// the one a look at the whole path gives: ENOENT, ENOTDIR, EACCES (also for
/// a link the rule refuses), ELOOP for too many links, or the error of a
/// part that cannot be looked at or opened.
int ReachFolder(const std::string& path, Descriptor* folder);

/// Follows \a name, one name in \a folder (a descriptor that ReachFolder
/// gave): when it is a symbolic link, one part at a time as ReachFolder
/// follows links, through every link it leads to and every link in the
/// folders it passes, up to 40 links. Sets \a directory to the folder the
/// end lies in and \a final_name to its name there: no link when it was
/// looked at, or a name that does not exist (a dangling link gives its
/// missing target). Returns 0, or the errno that stops it: EACCES for a
/// link the rule refuses, ELOOP for too many links, EISDIR for a path that
/// ends in a folder, or the error of a part that cannot be looked at or
/// opened.
int FollowName(int folder, const std::string& name, Descriptor* directory,
               std::string* final_name);

}  // namespace files

#endif  // FILES_INPUT_LINK_WALK_POSIX_H_
