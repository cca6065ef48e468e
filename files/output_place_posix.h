// files/output_place_posix.h: where a save on POSIX writes: the links at the
// output followed one part at a time under the rule the kernel applies to
// links in shared folders, and the folder that holds the file opened once.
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

/// Opens the place of a save to \a path. The folder part of \a path is
/// opened as the system resolves it (it is the input's folder, which the
/// system has walked already). When the final name is a symbolic link, it is
/// followed one part at a time on directory descriptors, through every link
/// it leads to and every link in the folders it passes (a relative link read
/// from its own directory, ".." as the system takes it), each allowed by
/// MayFollowLink, up to 40 links. A dangling link gives its missing target,
/// which the save then creates. Returns 0, or the errno that stops it:
/// EACCES for a link the rule refuses, ELOOP for too many links, EISDIR
/// for a path that ends in a folder, or the error of a part that cannot be
/// looked at or opened.
int OpenOutputPlace(const std::string& path, OutputPlace* place);

}  // namespace files

#endif  // FILES_OUTPUT_PLACE_POSIX_H_
