// files/input/folder.h: the folder an input lies in, reached once, so that
// the input is read from it and its output saved in it.
#ifndef FILES_INPUT_FOLDER_H_
#define FILES_INPUT_FOLDER_H_

#include <memory>
#include <optional>
#include <string>

#include "files/input/file_identity.h"
#include "files/system_error.h"

namespace files {

/// Why a path is no file to read: the system's error code and its text,
/// the text that an open error shows.
struct FileError {
  SystemError code = 0;
  std::string text;
};

/// The folder of a path, reached when a conversion starts: the input is
/// read from it and the output saved in it, so both come from one folder
/// however the path to it changes during the run. On POSIX it is reached
/// one part at a time on directory descriptors, links followed only as the
/// rule for shared folders allows (files/input/link_walk_posix.h); on
/// Windows it is the path itself, looked up anew at every step.
class Folder {
 public:
  /// Reaches the folder of \a path: the part before its last slash, or the
  /// current folder when it has none. A failure is kept; HasFile gives it.
  explicit Folder(const std::string& path);
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;
  ~Folder();

  /// True when \a path, a file of this folder, names an existing entry that
  /// is not a directory; a link is followed, so it counts when its target
  /// exists and is no directory. When false, \a why (if given) is the error
  /// an open of it as a file would give: for a directory EISDIR on POSIX,
  /// ERROR_ACCESS_DENIED on Windows; for a folder that was not reached the
  /// error of that, as a look at the whole path gives it.
  bool HasFile(const std::string& path, FileError* why) const;

  /// What tells the file \a path, a file of this folder, from any other,
  /// links followed; none when there is no such file.
  std::optional<FileIdentity> Identify(const std::string& path) const;

  /// What the system keeps of the folder (files/input/folder_posix.h on
  /// POSIX; nothing on Windows), for the input and the save.
  struct Impl;
  const Impl& impl() const { return *impl_; }

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace files

#endif  // FILES_INPUT_FOLDER_H_
