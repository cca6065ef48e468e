// tests/e2e/harness.cc: the temporary directory and the process runner.
#include "tests/e2e/harness.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

#include "tests/list_directory.h"
#include "tests/temp_directory.h"

namespace e2e {
namespace {

constexpr const char kSetpriv[] = "/usr/bin/setpriv";

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string() : std::string(value);
}

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    ADD_FAILURE() << "cannot read " << path;
    return std::string();
  }
  return std::string(std::istreambuf_iterator<char>(in),
                     std::istreambuf_iterator<char>());
}

// A child given closed descriptors 0 to 2 would hand them out again to our
// pipes; keep them taken so that dup2 in the child does what it says.
void KeepStandardDescriptorsTaken() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) == -1) {
      int null_fd = open("/dev/null", O_RDWR);
      if (null_fd != fd && null_fd >= 0)
        close(null_fd);
    }
  }
}

std::vector<std::string> SplitWords(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  std::string word;
  while (in >> word)
    words.push_back(word);
  return words;
}

void SetNonBlocking(int fd) {
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
}

}  // namespace

void E2eTest::SetUp() {
  KeepStandardDescriptorsTaken();
  // Traversable by nobody, for the runs that drop to that user.
  dir_ = tests::MakeTempDirectory("mirtalon_e2e", 0755);
  ASSERT_FALSE(dir_.empty()) << std::strerror(errno);
}

void E2eTest::TearDown() { tests::RemoveTree(dir_); }

std::string E2eTest::Path(const std::string& name) const {
  return dir_ + "/" + name;
}

void E2eTest::WriteFile(const std::string& name, std::string_view bytes) {
  std::ofstream out(Path(name), std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  ASSERT_TRUE(out.good()) << "cannot write " << Path(name);
}

std::string E2eTest::ReadFile(const std::string& name) const {
  return ReadBytes(Path(name));
}

bool E2eTest::Exists(const std::string& name) const {
  struct stat st;
  return lstat(Path(name).c_str(), &st) == 0;
}

void E2eTest::MakeDirs(const std::string& name) {
  std::string path = dir_;
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = name.find('/', start);
    if (end == std::string::npos)
      end = name.size();
    if (end > start) {
      path += "/" + name.substr(start, end - start);
      if (mkdir(path.c_str(), 0755) != 0 && errno != EEXIST) {
        ADD_FAILURE() << "mkdir " << path << ": " << std::strerror(errno);
        return;
      }
    }
    start = end + 1;
  }
}

std::vector<std::string> E2eTest::List(const std::string& name) const {
  return tests::ListDirectory(Path(name));
}

RunResult E2eTest::Run(const std::vector<std::string>& args) const {
  return Run(args, RunOptions());
}

RunResult E2eTest::Run(const std::vector<std::string>& args,
                       const RunOptions& options) const {
  std::vector<std::string> words = {Program()};
  words.insert(words.end(), args.begin(), args.end());
  return RunWords(words, dir_, options);
}

RunResult E2eTest::RunBatch(const std::string& line, const std::string& folder,
                            const RunOptions& options) {
  const std::string batch = folder.empty() ? "run.bat" : folder + "/run.bat";
  WriteFile(batch, "@" + line + "\r\n");
  const RunResult result = RunWords(
      {"cmd", "/c", "run.bat"}, folder.empty() ? dir_ : Path(folder), options);
  unlink(Path(batch).c_str());
  return result;
}

std::string E2eTest::WindowsPath(std::string path) {
  for (char& c : path) {
    if (c == '/')
      c = '\\';
  }
  return "Z:" + path;
}

RunResult E2eTest::RunWords(const std::vector<std::string>& words,
                            const std::string& cwd,
                            const RunOptions& options) const {
  RunResult result{"", "", -1};
  KeepStandardDescriptorsTaken();

  // Everything the child needs is made before fork: after it, only
  // async-signal-safe calls.
  //
  // A run as another user starts the program through a descriptor opened
  // now, as /proc/self/fd/N: that user may not be able to reach the build
  // folder (a checkout in a private home folder), and needs not.
  const bool other_user = options.as_nobody || options.as_user.has_value();
  int program_fd = -1;
  std::vector<std::string> program_words = words;
  if (other_user && !program_words.empty()) {
    program_fd = open(program_words[0].c_str(), O_RDONLY | O_CLOEXEC);
    if (program_fd < 0) {
      ADD_FAILURE() << program_words[0] << ": " << std::strerror(errno);
      return result;
    }
    program_words[0] = "/proc/self/fd/" + std::to_string(program_fd);
  }
  std::vector<std::string> command;
  if (options.as_nobody) {
    command = {kSetpriv, "--reuid=nobody", "--regid=nogroup", "--clear-groups"};
  }
  command.insert(command.end(), options.prefix.begin(), options.prefix.end());
  for (const std::string& word : SplitWords(Env("MIRTALON_E2E_RUNNER"))) {
    command.push_back(word);
  }
  command.insert(command.end(), program_words.begin(), program_words.end());
  std::vector<char*> argv;
  for (std::string& word : command)
    argv.push_back(word.data());
  argv.push_back(nullptr);

  int out_pipe[2] = {-1, -1};
  int err_pipe[2] = {-1, -1};
  int in_pipe[2] = {-1, -1};
  int full_fd = -1;
  if (pipe2(err_pipe, O_CLOEXEC) != 0 ||
      (options.out == Stdout::kCapture && pipe2(out_pipe, O_CLOEXEC) != 0) ||
      (options.input && pipe2(in_pipe, O_CLOEXEC) != 0)) {
    ADD_FAILURE() << "pipe: " << std::strerror(errno);
    return result;
  }
  int input_fd = -1;
  if (!options.input_path.empty()) {
    input_fd = open(options.input_path.c_str(), O_RDONLY | O_CLOEXEC);
    if (input_fd < 0) {
      ADD_FAILURE() << options.input_path << ": " << std::strerror(errno);
      return result;
    }
  } else if (!options.input && UnderWine()) {
    // wine gives a closed descriptor 0 to the first file it opens itself,
    // and the program would read that; the null device is the nearest to a
    // Windows process started without standard input.
    input_fd = open("/dev/null", O_RDONLY | O_CLOEXEC);
  }
  if (options.out == Stdout::kDevFull) {
    full_fd = open("/dev/full", O_WRONLY | O_CLOEXEC);
    if (full_fd < 0) {
      ADD_FAILURE() << "/dev/full: " << std::strerror(errno);
      return result;
    }
  }

  pid_t pid = fork();
  if (pid < 0) {
    ADD_FAILURE() << "fork: " << std::strerror(errno);
    return result;
  }
  if (pid == 0) {
    if (chdir(cwd.c_str()) != 0)
      _exit(126);
    switch (options.out) {
    case Stdout::kCapture:
      dup2(out_pipe[1], 1);
      break;
    case Stdout::kDevFull:
      dup2(full_fd, 1);
      break;
    case Stdout::kClosed:
      close(1);
      break;
    }
    dup2(err_pipe[1], 2);
    if (input_fd >= 0) {
      dup2(input_fd, 0);
    } else if (options.input) {
      dup2(in_pipe[0], 0);
    } else {
      close(0);
    }
    if (options.file_size_limit >= 0) {
      signal(SIGXFSZ, SIG_IGN);
      const rlim_t size = static_cast<rlim_t>(options.file_size_limit);
      rlimit limit = {size, size};
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
        _exit(126);
    }
    if (options.as_user &&
        (setgroups(0, nullptr) != 0 ||
         setgid(options.as_group.value_or(*options.as_user)) != 0 ||
         setuid(*options.as_user) != 0))
      _exit(126);
    if (program_fd >= 0)
      fcntl(program_fd, F_SETFD, 0);  // kept open for the exec
    signal(SIGPIPE, SIG_DFL);
    for (int signal_number : options.ignored_signals)
      signal(signal_number, SIG_IGN);
    execvp(argv[0], argv.data());
    _exit(127);
  }

  if (full_fd >= 0)
    close(full_fd);
  if (input_fd >= 0)
    close(input_fd);
  if (program_fd >= 0)
    close(program_fd);
  close(err_pipe[1]);
  if (out_pipe[1] >= 0)
    close(out_pipe[1]);
  if (in_pipe[0] >= 0)
    close(in_pipe[0]);

  // Feed the input and drain both outputs together, so that neither side
  // blocks on a full pipe. The run ends when the program ends, not when the
  // pipes close: a helper it started (wine's server) may hold them open.
  std::string_view to_write;
  bool input_held = options.input && !options.hold_input_until.empty();
  std::optional<std::chrono::steady_clock::time_point> held_text_seen;
  if (options.input) {
    to_write = *options.input;
    SetNonBlocking(in_pipe[1]);
    if (to_write.empty() && !options.keep_input_open && !input_held) {
      close(in_pipe[1]);
      in_pipe[1] = -1;
    }
  }
  int out_fd = out_pipe[0];
  int err_fd = err_pipe[0];
  if (out_fd >= 0)
    SetNonBlocking(out_fd);
  SetNonBlocking(err_fd);
  char buffer[65536];
  // Reads what \a fd holds now; closes it at its end.
  auto drain = [&](int& fd, std::string& into) {
    while (fd >= 0) {
      ssize_t n = read(fd, buffer, sizeof buffer);
      if (n > 0) {
        into.append(buffer, static_cast<size_t>(n));
      } else if (n < 0 && errno == EINTR) {
        continue;
      } else {
        if (n == 0 || errno != EAGAIN) {
          close(fd);
          fd = -1;
        }
        return;
      }
    }
  };
  const auto deadline = std::chrono::steady_clock::now() +
                        std::chrono::milliseconds(options.timeout_ms);
  int status = 0;
  for (;;) {
    pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid || (done < 0 && errno != EINTR))
      break;
    if (std::chrono::steady_clock::now() > deadline) {
      ADD_FAILURE() << "the program did not end within " << options.timeout_ms
                    << " ms";
      kill(pid, SIGKILL);
      while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
      input_held = false;
      break;
    }
    std::vector<pollfd> fds;
    if (out_fd >= 0)
      fds.push_back({out_fd, POLLIN, 0});
    if (err_fd >= 0)
      fds.push_back({err_fd, POLLIN, 0});
    if (in_pipe[1] >= 0 && !to_write.empty() && !input_held) {
      fds.push_back({in_pipe[1], POLLOUT, 0});
    }
    poll(fds.data(), fds.size(), 10);
    drain(out_fd, result.out);
    drain(err_fd, result.err);
    // The program was running when this pass began: once it has run on a
    // while after the text, it is waiting for the input.
    if (input_held) {
      const auto now = std::chrono::steady_clock::now();
      if (!held_text_seen &&
          result.out.find(options.hold_input_until) != std::string::npos) {
        held_text_seen = now;
      }
      if (held_text_seen &&
          now - *held_text_seen > std::chrono::milliseconds(300)) {
        input_held = false;
        if (to_write.empty() && !options.keep_input_open) {
          close(in_pipe[1]);
          in_pipe[1] = -1;
        }
      }
    }
    if (options.while_running)
      options.while_running(pid, result.out);
    if (in_pipe[1] >= 0 && !to_write.empty() && !input_held) {
      ssize_t n = write(in_pipe[1], to_write.data(), to_write.size());
      if (n > 0)
        to_write.remove_prefix(static_cast<size_t>(n));
      if ((n < 0 && errno != EAGAIN && errno != EINTR) ||
          (to_write.empty() && !options.keep_input_open)) {
        close(in_pipe[1]);
        in_pipe[1] = -1;
      }
    }
  }
  if (input_held) {
    ADD_FAILURE() << "the program ended before it was given its input";
  }
  // What the program wrote before it ended is in the pipes already.
  drain(out_fd, result.out);
  drain(err_fd, result.err);
  if (out_fd >= 0)
    close(out_fd);
  if (err_fd >= 0)
    close(err_fd);
  if (in_pipe[1] >= 0)
    close(in_pipe[1]);

  if (WIFEXITED(status)) {
    result.exit_code = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    result.exit_code = 128 + WTERMSIG(status);
  }
  return result;
}

std::string E2eTest::Data(const std::string& name) {
  return ReadBytes(std::string(MIRTALON_TEST_DATA) + "/" + name);
}

std::string E2eTest::Example(const std::string& name) {
  return ReadBytes(std::string(MIRTALON_EXAMPLES) + "/" + name);
}

std::string E2eTest::Program() {
  std::string program = Env("MIRTALON_E2E_PROGRAM");
  if (program.empty()) {
    ADD_FAILURE() << "MIRTALON_E2E_PROGRAM is not set";
    return program;
  }
  if (program[0] != '/') {
    char resolved[PATH_MAX];
    if (realpath(program.c_str(), resolved) != nullptr)
      program = resolved;
  }
  return program;
}

bool E2eTest::UnderWine() { return !Env("MIRTALON_E2E_RUNNER").empty(); }

std::string E2eTest::SystemText(const std::string& posix,
                                const std::string& windows) {
  return UnderWine() ? windows : posix;
}

bool E2eTest::CanRunAsNobody() {
  return !UnderWine() && geteuid() == 0 && access(kSetpriv, X_OK) == 0;
}

bool E2eTest::BindFileModes(RunOptions* options) {
  if (CanRunAsNobody()) {
    options->as_nobody = true;
    return true;
  }
  return !UnderWine() && geteuid() != 0;
}

}  // namespace e2e

namespace {

// Quiet wine's own diagnostics, so that captured standard error holds only
// what the program wrote; a program that leaves its input unread must not
// end the tests with SIGPIPE.
const bool kProcessSetUp = [] {
  setenv("WINEDEBUG", "-all", 0);
  signal(SIGPIPE, SIG_IGN);
  return true;
}();

}  // namespace
