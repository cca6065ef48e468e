// files/output_place_posix.h: where a save on POSIX writes: the folders on
// the way and the links at the output followed one part at a time under the
// rule the kernel applies to links in shared folders, and the folder that
// holds the file opened once.
#ifndef FILES_OUTPUT_PLACE_POSIX_H_
#define FILES_OUTPUT_PLACE_POSIX_H_

#include <sys/stat.h>

#include <string>

#include "files/descriptor_posix.h"

namespace files {

/// The directory a save works in and the name of the file it replaces or
/// creates there. Every step of the save goes through the directory's
/// descriptor, so a directory moved during the run keeps its file.
struct OutputPlace {
  Descriptor directory;
  /// One name in \a directory: no link (when the place was opened).
  std::string name;
  /// True when \a directory was opened for reading and can be flushed;
  /// false for a folder the user may write but not read (mode 0333),
  /// opened with O_PATH.
  bool flushable = false;
};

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

/// Opens the place of a save to \a name in \a folder (a descriptor that
/// ReachFolder gave). When \a name is a symbolic link, it is followed one
/// part at a time as ReachFolder follows links, through every link it leads
/// to and every link in the folders it passes, up to 40 links. A dangling
/// link gives its missing target, which the save then creates. Returns 0,
/// or the errno that stops it: EACCES for a link the rule refuses, ELOOP for
/// too many links, EISDIR for a path that ends in a folder, or the error of
/// a part that cannot be looked at or opened.
int OpenOutputPlace(int folder, const std::string& name, OutputPlace* place);

/// OpenOutputPlace for \a path: its folder part (the part before its last
/// slash) reached by ReachFolder, then its last part in it.
int OpenOutputPlace(const std::string& path, OutputPlace* place);

}  // namespace files

#endif  // FILES_OUTPUT_PLACE_POSIX_H_
