// files/input/file_identity.h: which file a path leads to, so that two
// paths to one file can be told apart from paths to two files.
#ifndef FILES_INPUT_FILE_IDENTITY_H_
#define FILES_INPUT_FILE_IDENTITY_H_

#include <cstdint>
#include <string>

namespace files {

/// What the system tells one file from another by: the device and inode on
/// POSIX, the volume serial number and file index on Windows. Two names of
/// one file (a link and its target, "plan.roz" and "./plan.roz", two hard
/// links) have the same identity (Folder::Identify).
struct FileIdentity {
  uint64_t volume = 0;
  uint64_t index = 0;

  bool operator==(const FileIdentity&) const = default;
};

/// Throws the create error for \a path, a file that exists already (one
/// this run has saved from another input): "Unable to create file
/// \"PATH\": " and the system's text for EEXIST (ERROR_FILE_EXISTS on
/// Windows).
[[noreturn]] void ThrowExistsError(const std::string& path);

}  // namespace files

#endif  // FILES_INPUT_FILE_IDENTITY_H_
