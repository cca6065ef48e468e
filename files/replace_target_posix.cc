// files/replace_target.cc: the output a save replaces, on POSIX systems.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <utility>

#include "files/replace_target.h"

namespace files {
namespace {

// As many links as the system itself follows in one path.
constexpr int kMaxLinks = 40;

}  // namespace

SystemError ResolveOutputPath(const std::string& path, std::string* file) {
  std::string current = path;
  for (int links = 0; links <= kMaxLinks; ++links) {
    struct stat st;
    if (lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
      *file = std::move(current);
      return 0;
    }
    std::string target(static_cast<size_t>(st.st_size) + 1, '\0');
    ssize_t length;
    while ((length = readlink(current.c_str(), target.data(), target.size())) >=
           static_cast<ssize_t>(target.size())) {
      target.resize(target.size() * 2);  // the link grew since lstat
    }
    if (length <= 0) {  // gone since lstat: the save meets what is there now
      *file = std::move(current);
      return 0;
    }
    target.resize(static_cast<size_t>(length));
    if (target[0] != '/') {
      target.insert(0, current, 0, current.rfind('/') + 1);
    }
    current = std::move(target);
  }
  *file = path;
  return ELOOP;
}

SystemError CheckReplaceable(const std::string& file, struct stat* existing,
                             bool* exists) {
  *exists = false;
  // A missing file is created; a failure to look reappears when the
  // temporary file is made.
  if (stat(file.c_str(), existing) != 0 || S_ISDIR(existing->st_mode)) {
    return 0;
  }
  if (!S_ISREG(existing->st_mode)) {
    return EPERM;
  }
  if (access(file.c_str(), W_OK) != 0) {
    return errno;
  }
  *exists = true;
  return 0;
}

SystemError PassOnOwnerAndMode(int fd, const struct stat& existing) {
  if (fchown(fd, existing.st_uid, existing.st_gid) != 0 && errno == EPERM) {
    // A member of the file's group may still give it that group; when that
    // is refused too, the file keeps the running user's own.
    static_cast<void>(fchown(fd, static_cast<uid_t>(-1), existing.st_gid) == 0);
  }
  return fchmod(fd, existing.st_mode & 07777) == 0 ? 0 : errno;
}

}  // namespace files
