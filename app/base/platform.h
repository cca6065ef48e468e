// app/base/platform.h: what the console application base needs from the
// operating system. One implementation for POSIX, one for Windows.
#ifndef APP_BASE_PLATFORM_H_
#define APP_BASE_PLATFORM_H_

#include <string>
#include <vector>

namespace app::base {

/// The arguments after the program name, in UTF-8 (on Windows taken from
/// the UTF-16 command line, split by the single-string rule, and wildcard
/// patterns expanded as ExpandWildcards does).
std::vector<std::string> CommandLineArguments(int argc, char** argv);

/// Full path of the running program file, in UTF-8, whole.
std::string ExecutablePath(const char* argv0);

/// Prepares the console for the run: standard output in binary mode and, on
/// Windows, the UTF-8 output code page (the previous one is restored at
/// exit).
void PrepareConsole();

/// Number of processes attached to this program's console, this one
/// included: 0 without a console, when the system cannot tell, and on POSIX.
unsigned long ConsoleProcessCount();

/// Removes the temporary output files (files::RemoveTemporaryFiles) when
/// the run is interrupted, then lets the interrupt end the process as it
/// would have. POSIX: every signal that ends a process by default and can
/// be caught, but those a fault of the program raises (SIGSEGV, SIGBUS,
/// SIGFPE, SIGILL, SIGTRAP, SIGSYS, SIGABRT) and SIGPIPE, which the console
/// ignores: SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGUSR1, SIGUSR2, SIGALRM,
/// SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ, SIGIO, SIGPWR, SIGSTKFLT and
/// SIGRTMIN to SIGRTMAX, each only when its action at start is the default
/// (one ignored, as nohup leaves SIGHUP, or already handled, stays so); the
/// process then ends by the same signal, with a core dump where its default
/// makes one. Windows: Ctrl+C, Ctrl+Break and a closed console window.
void RemoveTemporaryFilesOnInterrupt();

}  // namespace app::base

#endif  // APP_BASE_PLATFORM_H_
