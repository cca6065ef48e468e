// tests/in_child.h: runs a piece of a test in a child process, for limits
// and users that must not touch the tests themselves.
#ifndef TESTS_IN_CHILD_H_
#define TESTS_IN_CHILD_H_

#include <sys/wait.h>
#include <unistd.h>

#include <string>

namespace tests {

/// The string that \a action returns when run in a child process; empty
/// when the child dies first.
template <typename Action>
std::string InChild(Action action) {
  int fds[2];
  if (pipe(fds) != 0)
    return "pipe failed";
  pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    const std::string result = action();
    ssize_t ignored = write(fds[1], result.data(), result.size());
    (void)ignored;
    _exit(0);
  }
  close(fds[1]);
  std::string result;
  char buffer[4096];
  ssize_t n;
  while ((n = read(fds[0], buffer, sizeof buffer)) > 0)
    result.append(buffer, static_cast<size_t>(n));
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  return result;
}

}  // namespace tests

#endif  // TESTS_IN_CHILD_H_
