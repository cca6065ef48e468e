// files/save/output_place_posix.cc: the folder and name a save on POSIX
// writes.
#include "files/save/output_place_posix.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <string>
#include <utility>

#include "files/input/link_walk_posix.h"

namespace files {

int OpenOutputPlace(int folder, const std::string& name, OutputPlace* place) {
  Descriptor directory;
  std::string final_name;
  if (const int error = FollowName(folder, name, &directory, &final_name))
    return error;
  // Opened for reading, the directory can be flushed after the rename.
  place->directory.Reset(
      openat(directory.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  place->flushable = place->directory.valid();
  if (!place->flushable) {
    if (errno != EACCES)
      return errno;
    place->directory = std::move(directory);
  }
  place->name = std::move(final_name);
  return 0;
}

bool AppendOnlyFolder(int directory) {
  // statx answers on an O_PATH descriptor, where FS_IOC_GETFLAGS gives
  // EBADF, and needs no read right on the folder.
  struct statx status;
  if (statx(directory, "", AT_EMPTY_PATH, 0, &status) != 0)
    return false;
  return (status.stx_attributes_mask & STATX_ATTR_APPEND) != 0 &&
         (status.stx_attributes & STATX_ATTR_APPEND) != 0;
}

}  // namespace files
