// files/input/folder_posix.h: what a Folder holds on POSIX: the folder's
// descriptor, through which the input is opened and the output saved.
#ifndef FILES_INPUT_FOLDER_POSIX_H_
#define FILES_INPUT_FOLDER_POSIX_H_

#include <string>

#include "files/descriptor_posix.h"
#include "files/input/folder.h"

namespace files {

struct Folder::Impl {
  /// The folder (O_PATH); not valid when it was not reached.
  Descriptor fd;
  /// Why the folder was not reached (an errno), 0 when it was.
  int error = 0;
};

/// The last part of \a path, its name in its folder: "." for a path that
/// ends in a slash, empty (no file) for an empty path.
std::string NameInFolder(const std::string& path);

}  // namespace files

#endif  // FILES_INPUT_FOLDER_POSIX_H_
