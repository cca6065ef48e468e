// files/folder.h: the folder an input lies in, reached once, so that the
// input is read from it and its output saved in it.
#ifndef FILES_FOLDER_H_
#define FILES_FOLDER_H_

#include <optional>
#include <string>

#include "files/file_exists.h"
#include "files/file_identity.h"
#ifndef _WIN32
#include "files/descriptor_posix.h"
#endif

namespace files {

/// The folder of a path, reached when a conversion starts: the input is
/// read from it and the output saved in it, so both come from one folder
/// however the path to it changes during the run. On POSIX it is reached
/// one part at a time on directory descriptors, links followed only as the
/// rule for shared folders allows (files/output_place_posix.h); on Windows
/// it is the path itself, looked up anew at every step.
class Folder {
 public:
  /// Reaches the folder of \a path: the part before its last slash, or the
  /// current folder when it has none. A failure is kept; HasFile gives it.
  explicit Folder(const std::string& path);
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;
  ~Folder();

  /// FileExists for \a path, a file of this folder (its last part is looked
  /// at there, a link followed). When the folder could not be reached, false
  /// with \a why the error of that, as a look at the whole path gives it.
  bool HasFile(const std::string& path, FileError* why) const;

  /// IdentifyFile for \a path, a file of this folder.
  std::optional<FileIdentity> Identify(const std::string& path) const;

#ifndef _WIN32
  /// The folder's descriptor (O_PATH), -1 when it was not reached.
  int descriptor() const { return fd_.get(); }
  /// Why the folder was not reached (an errno), 0 when it was.
  int error() const { return error_; }
  /// The last part of \a path, its name in the folder: "." for a path that
  /// ends in a slash, empty (no file) for an empty path.
  static std::string NameIn(const std::string& path);

 private:
  Descriptor fd_;
  int error_ = 0;
#endif
};

}  // namespace files

#endif  // FILES_FOLDER_H_
