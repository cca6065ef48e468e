// files/save/output_place_posix.h: where a save on POSIX writes: the folder
// that holds the output, opened once, and the output's name in it, links at
// the output followed under the rule for shared folders.
#ifndef FILES_SAVE_OUTPUT_PLACE_POSIX_H_
#define FILES_SAVE_OUTPUT_PLACE_POSIX_H_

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

/// Opens the place of a save to \a name in \a folder (a descriptor that
/// ReachFolder gave): \a name followed as FollowName follows it
/// (files/input/link_walk_posix.h), and the folder it ends in opened for
/// reading where the user may. Returns 0, or the errno that stops it.
int OpenOutputPlace(int folder, const std::string& name, OutputPlace* place);

/// True when the folder open at \a directory (any descriptor, O_PATH too)
/// is append-only (chattr +a): names may be made in it, never removed or
/// renamed. False where the system cannot tell.
bool AppendOnlyFolder(int directory);

}  // namespace files

#endif  // FILES_SAVE_OUTPUT_PLACE_POSIX_H_
