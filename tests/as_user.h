// tests/as_user.h: runs a piece of a test as another user, in a child
// process that switches to a numeric user id (no account is needed).
#ifndef TESTS_AS_USER_H_
#define TESTS_AS_USER_H_

#include <fcntl.h>
#include <grp.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "tests/in_child.h"

namespace tests {

/// What \a action returns in a child process running as user and group
/// \a id, with \a groups as its supplementary groups. Needs root.
template <typename Action>
std::string AsUser(unsigned id, const std::vector<gid_t>& groups,
                   Action action) {
  return InChild([&] {
    if (setgroups(groups.size(), groups.data()) != 0 || setgid(id) != 0 ||
        setuid(id) != 0)
      return std::string("cannot become user ") + std::to_string(id);
    return std::string(action());
  });
}

/// "opened", or the error name of an open of \a path for reading by user
/// \a id with \a groups. Needs root.
inline std::string OpenAs(unsigned id, const std::vector<gid_t>& groups,
                          const std::string& path) {
  return AsUser(id, groups, [&] {
    const int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0)
      return std::string(strerrorname_np(errno));
    close(fd);
    return std::string("opened");
  });
}

}  // namespace tests

#endif  // TESTS_AS_USER_H_
