// files/keep/new_output_posix.cc: the rights of a new output on POSIX systems.
#include "files/keep/new_output_posix.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "files/keep/access_list_posix.h"
#include "files/keep/save_calls_posix.h"

namespace files {

int GiveNewOutputRights(int directory, const FileRights& input, int fd) {
  constexpr char kAccessList[] = "system.posix_acl_access";
  SaveCallTable& calls = SaveCalls();
  struct stat now;
  if (fstat(fd, &now) != 0)
    return errno;
  AccessList folder_default;
  const int error =
      ReadAccessList(directory, "system.posix_acl_default", &folder_default);
  if (error != 0 && error != ENODATA && error != ENOTSUP)
    return error;
  if (error != 0)
    folder_default.clear();
  // The umask can only be read by setting it; the program has one thread.
  const mode_t mask = umask(0);
  umask(mask);
  const AccessList list = NewOutputRights(
      input, FreshRights(folder_default, mask), geteuid(), now.st_gid);
  // Beyond user::, group:: and other::, the bits cannot hold it.
  const bool needs_list = list.size() > 3;
  if (!needs_list && calls.Fremovexattr(fd, kAccessList) != 0 &&
      errno != ENODATA && errno != ENOTSUP)
    return errno;
  if (calls.Fchmod(fd, ModeOfList(list)) != 0)
    return errno;
  if (needs_list) {
    const std::string raw = FormatAccessList(list);
    if (calls.Fsetxattr(fd, kAccessList, raw.data(), raw.size(), 0) != 0)
      return errno;
  }
  return 0;
}

}  // namespace files
