// files/file_identity.h: which file a path leads to, so that two paths to
// one file can be told apart from paths to two files.
#ifndef FILES_FILE_IDENTITY_H_
#define FILES_FILE_IDENTITY_H_

#include <cstdint>
#include <optional>
#include <string>

namespace files {

/// What the system tells one file from another by: the device and inode on
/// POSIX, the volume serial number and file index on Windows. Two names of
/// one file (a link and its target, "plan.roz" and "./plan.roz", two hard
/// links) have the same identity.
struct FileIdentity {
  uint64_t volume = 0;
  uint64_t index = 0;

  bool operator==(const FileIdentity&) const = default;
};

/// The identity of the file \a path leads to, links followed; none when
/// there is no such file or it cannot be looked at.
std::optional<FileIdentity> IdentifyFile(const std::string& path);

/// Throws the create error for \a path, a file that exists already (one
/// this run has saved from another input): "Unable to create file
/// \"PATH\": " and the system's text for EEXIST (ERROR_FILE_EXISTS on
/// Windows).
[[noreturn]] void ThrowExistsError(const std::string& path);

}  // namespace files

#endif  // FILES_FILE_IDENTITY_H_
