// files/keep/replace_target_posix.cc: the output a save replaces, on POSIX
// systems.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "files/descriptor_posix.h"
#include "files/input/link_walk_posix.h"
#include "files/keep/access_list_posix.h"
#include "files/keep/replace_target_posix.h"
#include "files/keep/save_calls_posix.h"

namespace files {
namespace {

constexpr char kAccessList[] = "system.posix_acl_access";
constexpr char kLabel[] = "security.selinux";

bool IsUserAttribute(std::string_view key) {
  return key.substr(0, 5) == "user.";
}

// Calls \a get (a getxattr or listxattr of some kind: size 0 asks for the
// size) until \a value holds all of it. Returns 0 or the errno.
template <typename Get>
int ReadGrowing(Get get, std::string* value) {
  for (;;) {
    const ssize_t size = get(nullptr, 0);
    if (size < 0)
      return errno;
    value->resize(static_cast<size_t>(size));
    const ssize_t n = get(value->data(), value->size());
    if (n >= 0) {
      value->resize(static_cast<size_t>(n));
      return 0;
    }
    if (errno != ERANGE)  // ERANGE: it grew in between
      return errno;
  }
}

// The names in a list that listxattr gives, each ended by a NUL.
std::vector<std::string> SplitNames(const std::string& list) {
  std::vector<std::string> names;
  for (size_t start = 0; start < list.size();) {
    const size_t end = list.find('\0', start);
    names.push_back(list.substr(start, end - start));
    start = end == std::string::npos ? list.size() : end + 1;
  }
  return names;
}

// The attributes of the old file, read without opening it for reading:
// through its directory's descriptor in /proc. Where /proc is missing the
// file is opened read-only, which a write-only file refuses.
class OldAttributes {
 public:
  OldAttributes(int directory, const std::string& name) {
    if (access("/proc/self/fd", X_OK) == 0) {
      path_ = "/proc/self/fd/" + std::to_string(directory) + "/" + name;
      return;
    }
    fd_.Reset(
        openat(directory, name.c_str(),
               O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!fd_.valid())
      error_ = errno;
  }

  // Value of attribute \a key: 0, or the errno (ENODATA: it has none).
  int Get(const char* key, std::string* value) const {
    if (error_ != 0)
      return error_;
    return ReadGrowing(
        [&](char* data, size_t size) {
          return fd_.valid() ? fgetxattr(fd_.get(), key, data, size)
                             : lgetxattr(path_.c_str(), key, data, size);
        },
        value);
  }

  // Names of its attributes; none when they cannot be listed.
  std::vector<std::string> Names() const {
    std::string list;
    if (error_ != 0 || ReadGrowing(
                           [&](char* data, size_t size) {
                             return fd_.valid()
                                        ? flistxattr(fd_.get(), data, size)
                                        : llistxattr(path_.c_str(), data, size);
                           },
                           &list) != 0)
      return {};
    return SplitNames(list);
  }

 private:
  std::string path_;
  Descriptor fd_;
  int error_ = 0;
};

// The user.* attributes of the temporary file go: those of the old file
// take their place.
void RemoveUserAttributes(int fd) {
  std::string list;
  if (ReadGrowing(
          [&](char* data, size_t size) { return flistxattr(fd, data, size); },
          &list) != 0)
    return;
  for (const std::string& key : SplitNames(list)) {
    if (IsUserAttribute(key))
      SaveCalls().Fremovexattr(fd, key.c_str());
  }
}

bool NoAccessList(int error) { return error == ENODATA || error == ENOTSUP; }

}  // namespace

int CheckReplaceable(int directory, const std::string& name,
                     ExistingOutput* existing) {
  existing->exists = false;
  struct stat& st = existing->status;
  if (fstatat(directory, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
    return errno == ENOENT ? 0 : errno;  // a missing file is created
  if (S_ISLNK(st.st_mode))
    return ELOOP;
  if (S_ISDIR(st.st_mode))
    return EISDIR;
  if (!S_ISREG(st.st_mode))
    return EPERM;
  // In a sticky folder that everyone may write, a file is taken as a link
  // is followed: only when it is the user's own or the folder owner's, so
  // that nobody can plant a file of theirs to receive someone's timetable.
  struct stat folder;
  if (fstat(directory, &folder) != 0)
    return errno;
  if (!MayFollowLink(folder, st.st_uid))
    return EACCES;
  if (faccessat(directory, name.c_str(), W_OK, 0) != 0)
    return errno;
  existing->exists = true;
  return 0;
}

int PassOnProtections(int directory, const std::string& name,
                      const struct stat& existing, int fd) {
  SaveCallTable& calls = SaveCalls();
  // Whatever refused the owner (not root, an owner without an id here, a
  // full quota), a member of the file's group may still give it that group.
  if (calls.Fchown(fd, existing.st_uid, existing.st_gid) != 0)
    static_cast<void>(
        calls.Fchown(fd, static_cast<uid_t>(-1), existing.st_gid));
  // What the file system did counts, not what it said: some report success
  // and change nothing.
  struct stat now;
  if (fstat(fd, &now) != 0)
    return errno;
  const bool owner_kept = now.st_uid == existing.st_uid;
  const bool group_kept = now.st_gid == existing.st_gid;
  const OldAttributes old(directory, name);
  std::string access_list;
  const int list_error = old.Get(kAccessList, &access_list);
  if (list_error != 0 && !NoAccessList(list_error))
    return list_error;
  const bool had_list = list_error == 0;
  if (!had_list)
    access_list.clear();
  // The old owner keeps its access through an entry of its own.
  const bool give_list = had_list || !owner_kept;
  if (give_list && (!owner_kept || !group_kept) &&
      !NarrowAccessList(access_list, existing, owner_kept, group_kept,
                        &access_list))
    return EINVAL;
  if (!give_list && calls.Fremovexattr(fd, kAccessList) != 0 &&
      !NoAccessList(errno))
    return errno;
  if (calls.Fchmod(fd, NarrowMode(existing, owner_kept, group_kept)) != 0)
    return errno;
  // Where the file system keeps no ACLs, the old owner loses its access.
  if (give_list &&
      calls.Fsetxattr(fd, kAccessList, access_list.data(), access_list.size(),
                      0) != 0 &&
      (had_list || !NoAccessList(errno)))
    return errno;
  RemoveUserAttributes(fd);
  for (const std::string& key : old.Names()) {
    std::string value;
    if ((IsUserAttribute(key) || key == kLabel) &&
        old.Get(key.c_str(), &value) == 0) {
      static_cast<void>(
          calls.Fsetxattr(fd, key.c_str(), value.data(), value.size(), 0));
    }
  }
  return 0;
}

int TakeNewOutputProtections(int fd, bool named) {
  if (!named)
    return 0;
  if (SaveCalls().Fremovexattr(fd, kAccessList) != 0 && !NoAccessList(errno))
    return errno;
  return SaveCalls().Fchmod(fd, 0600) != 0 ? errno : 0;
}

}  // namespace files
