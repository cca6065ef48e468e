// app/base/platform_posix.cc: the operating system services on POSIX.
#include <signal.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <vector>

#include "app/base/platform.h"
#include "files/save/atomic_file.h"

namespace app::base {
namespace {

// Only async-signal-safe work: the paths to remove were prepared before the
// files were named.
void HandleInterrupt(int signal_number) {
  files::RemoveTemporaryFiles();
  // The default action, delivered once this handler returns, ends the
  // process so that its caller sees the death it expects.
  signal(signal_number, SIG_DFL);
  raise(signal_number);
}

}  // namespace

std::vector<std::string> CommandLineArguments(int argc, char** argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i)
    args.emplace_back(argv[i]);
  return args;
}

std::string ExecutablePath(const char* argv0) {
  // /proc/self/exe names the running file whatever way it was started;
  // the path is read whole, however long.
  std::string path(256, '\0');
  for (;;) {
    ssize_t n = readlink("/proc/self/exe", path.data(), path.size());
    if (n < 0)
      break;
    if (static_cast<size_t>(n) < path.size()) {
      path.resize(static_cast<size_t>(n));
      return path;
    }
    path.resize(path.size() * 2);
  }
  if (argv0 == nullptr)
    return std::string();
  if (char* resolved = realpath(argv0, nullptr)) {
    std::string result = resolved;
    std::free(resolved);
    return result;
  }
  return argv0;
}

void PrepareConsole() {
  // A reader that has gone away makes the write fail with EPIPE, which the
  // console reports, instead of ending the process silently.
  signal(SIGPIPE, SIG_IGN);
}

unsigned long ConsoleProcessCount() { return 0; }

void RemoveTemporaryFilesOnInterrupt() {
  std::vector<int> signals = {SIGHUP,  SIGINT,  SIGQUIT,   SIGUSR1,
                              SIGUSR2, SIGALRM, SIGTERM,   SIGXCPU,
                              SIGXFSZ, SIGIO,   SIGVTALRM, SIGPROF};
#ifdef SIGSTKFLT
  signals.push_back(SIGSTKFLT);
#endif
#ifdef SIGPWR
  signals.push_back(SIGPWR);
#endif
  for (int signal_number = SIGRTMIN; signal_number <= SIGRTMAX; ++signal_number)
    signals.push_back(signal_number);
  for (int signal_number : signals) {
    // Only a signal the caller left at its default: one ignored stays
    // ignored (nohup), one handled already (a profiler's) keeps its handler.
    struct sigaction previous;
    if (sigaction(signal_number, nullptr, &previous) != 0 ||
        (previous.sa_flags & SA_SIGINFO) != 0 || previous.sa_handler != SIG_DFL)
      continue;
    struct sigaction action = {};
    action.sa_handler = HandleInterrupt;
    sigfillset(&action.sa_mask);
    sigaction(signal_number, &action, nullptr);
  }
}

}  // namespace app::base
