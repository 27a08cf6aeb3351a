// SPDX-License-Identifier: MIT
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "base/read_write_all.h"
#include "runner/program_start.h"
#include "signals/exec_defaults.h"
#include "signals/held_off.h"

extern char** environ;

namespace bv::runner {
namespace {

class Pipe {
 public:
  Pipe() {
    if (pipe2(fds_, O_CLOEXEC) != 0) fds_[0] = fds_[1] = -1;
  }
  ~Pipe() {
    CloseRead();
    CloseWrite();
  }
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;
  bool Ok() const { return fds_[0] >= 0; }
  int Read() const { return fds_[0]; }
  int Write() const { return fds_[1]; }
  void CloseRead() { CloseFd(fds_[0]); }
  void CloseWrite() { CloseFd(fds_[1]); }

 private:
  static void CloseFd(int& fd) {
    if (fd >= 0) close(fd);
    fd = -1;
  }
  int fds_[2];
};

// In the child between fork and exec: async-signal-safe calls only. The errno of a failed
// exec goes up the close-on-exec pipe; a successful exec closes it empty.
[[noreturn]] void ExecChild(const char* path, char* const argv[], int report_fd) {
  signals::ResetForExec();
  execve(path, argv, environ);
  const int error = errno;
  [[maybe_unused]] ssize_t n = write(report_fd, &error, sizeof error);
  _exit(127);
}

// The child's exec errno, or 0 when the exec succeeded.
int ReadExecError(int fd) {
  int error = 0;
  return base::ReadAll(fd, &error, sizeof error) ? error : 0;
}

// The viewer is no job-control shell: a program stopped from the keyboard would leave the reader
// with neither it nor the viewer, so it is continued at once.
void WaitFor(pid_t pid) {
  for (;;) {
    int status = 0;
    const pid_t r = waitpid(pid, &status, WUNTRACED);
    if (r < 0 && errno == EINTR) continue;
    if (r == pid && WIFSTOPPED(status)) {
      kill(pid, SIGCONT);
      continue;
    }
    return;
  }
}

}  // namespace

namespace {
constexpr int kShellIgnores[] = {SIGINT, SIGQUIT};
}  // namespace

ShellSignals::ShellSignals() : ignoring_(kShellIgnores) {}

std::uint16_t LoadErrorFor(int error) {
  switch (error) {
    case ENOENT:
    case ENAMETOOLONG:
      return kFileNotFound;
    case ENOTDIR:
    case ELOOP:
      return kPathNotFound;
    case EACCES:
    case EPERM:
    case EISDIR:
    case ETXTBSY:
      return kAccessDenied;
    case ENOMEM:
    case E2BIG:
    case EAGAIN:
      return kNotEnoughMemory;
    case ENOEXEC:
    case ELIBBAD:
      return kBadFormat;
    default:
      return kGeneralFailure;
  }
}

std::vector<std::string> SplitCommandLine(std::string_view command_line) {
  command_line = command_line.substr(0, std::min(command_line.size(), kMaxCommandLine));
  std::vector<std::string> words;
  std::size_t pos = 0;
  while ((pos = command_line.find_first_not_of(' ', pos)) != std::string_view::npos) {
    const std::size_t end = std::min(command_line.find(' ', pos), command_line.size());
    words.emplace_back(command_line.substr(pos, end - pos));
    pos = end;
  }
  return words;
}

std::uint16_t PosixProgramStarter::Run(const std::string& path,
                                       const std::vector<std::string>& arguments) {
  // A bare name is one that PATH did not hold; exec would take it from the current directory,
  // which is where a planted program waits.
  if (path.find('/') == std::string::npos) return kFileNotFound;
  std::vector<std::string> words{path};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);

  Pipe report;
  if (!report.Ok()) return kGeneralFailure;
  ShellSignals ignore_while_running;
  pid_t pid = -1;
  int fork_error = 0;
  {
    // Until the child has its own dispositions, it must not run the viewer's handlers (remove
    // the swap file, write to the viewer's signal pipe).
    const signals::HeldOff held;
    pid = fork();
    fork_error = errno;
    if (pid == 0) ExecChild(path.c_str(), argv.data(), report.Write());
  }
  if (pid < 0) return LoadErrorFor(fork_error);

  report.CloseWrite();
  const int exec_error = ReadExecError(report.Read());
  WaitFor(pid);
  return exec_error == 0 ? kRunOk : LoadErrorFor(exec_error);
}

}  // namespace bv::runner
