// files/folder_win.cc: the folder of an input on Windows: the path itself.
#include "files/folder.h"

namespace files {

Folder::Folder(const std::string& /*path*/) {}

Folder::~Folder() = default;

bool Folder::HasFile(const std::string& path, FileError* why) const {
  return FileExists(path, why);
}

std::optional<FileIdentity> Folder::Identify(const std::string& path) const {
  return IdentifyFile(path);
}

}  // namespace files
