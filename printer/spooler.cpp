// SPDX-License-Identifier: MIT
#include "printer/spooler.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>

extern char** environ;

namespace bv::printer {

namespace {

// Owns what posix_spawn needs for one start and frees it on every way out.
class SpawnSetup {
 public:
  SpawnSetup() {
    posix_spawn_file_actions_init(&actions_);
    posix_spawnattr_init(&attr_);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;
  ~SpawnSetup() {
    posix_spawnattr_destroy(&attr_);
    posix_spawn_file_actions_destroy(&actions_);
  }

  // The job on standard input; the spooler's own messages must not land on the viewer's
  // screen, so its output goes to /dev/null and its errors to `errors_fd` (/dev/null too
  // where that is -1).
  bool Prepare(int job_fd, int errors_fd) {
    // A program of its own: every signal at its default (the viewer ignores SIGPIPE and SIGXFSZ
    // and catches others) and none blocked.
    sigset_t none, defaults;
    sigemptyset(&none);
    sigfillset(&defaults);
    return posix_spawn_file_actions_adddup2(&actions_, job_fd, STDIN_FILENO) == 0 &&
           posix_spawn_file_actions_addopen(&actions_, STDOUT_FILENO, "/dev/null", O_WRONLY, 0) ==
               0 &&
           posix_spawn_file_actions_adddup2(&actions_, errors_fd >= 0 ? errors_fd : STDOUT_FILENO,
                                            STDERR_FILENO) == 0 &&
           posix_spawnattr_setsigmask(&attr_, &none) == 0 &&
           posix_spawnattr_setsigdefault(&attr_, &defaults) == 0 &&
           posix_spawnattr_setflags(&attr_, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF) == 0;
  }

  const posix_spawn_file_actions_t* Actions() const { return &actions_; }
  const posix_spawnattr_t* Attr() const { return &attr_; }

 private:
  posix_spawn_file_actions_t actions_{};
  posix_spawnattr_t attr_{};
};

bool Succeeded(int status) {
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

bool Spooler::Start(const std::string& program, std::vector<std::string> argv, int job_fd) {
  End();
  std::vector<char*> args;
  for (auto& word : argv) args.push_back(word.data());
  args.push_back(nullptr);
  // In memory, so that a spooler that writes much never waits for us to read it.
  errors_ = base::UniqueFd(::memfd_create("spooler-errors", MFD_CLOEXEC));
  SpawnSetup setup;
  pid_t child = -1;
  if (!setup.Prepare(job_fd, errors_.get()) ||
      ::posix_spawn(&child, program.c_str(), setup.Actions(), setup.Attr(), args.data(), environ) !=
          0) {
    return false;
  }
  pid_ = child;
  status_ = 0;
  // Without a pidfd (an old kernel) the end is waited for in waitpid, as before.
  pidfd_ = base::UniqueFd(static_cast<int>(::syscall(SYS_pidfd_open, child, 0)));
  return true;
}

bool Spooler::Finish(const JobWaiter& wait, bool& stopped) {
  stopped = false;
  while (Running() && !Reap(false)) {
    if (pidfd_.get() < 0) {
      Reap(true);
    } else if (wait(pidfd_.get(), POLLIN, std::nullopt) == Wake::kStop) {
      stopped = true;
      End();
      return false;
    }
  }
  return Succeeded(status_);
}

void Spooler::End() noexcept {
  if (!Running() || Reap(false)) return;
  ::kill(pid_, SIGTERM);
  if (pidfd_.get() >= 0) {
    pollfd gone{pidfd_.get(), POLLIN, 0};
    ::poll(&gone, 1, static_cast<int>(kGrace.count()));
  }
  if (Reap(false)) return;
  ::kill(pid_, SIGKILL);
  Reap(true);
}

std::string Spooler::FirstErrorLine() const {
  if (errors_.get() < 0) return {};
  std::string line(256, '\0');
  const ssize_t got = ::pread(errors_.get(), line.data(), line.size(), 0);
  line.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
  return line.substr(0, line.find('\n'));
}

bool Spooler::Reap(bool block) noexcept {
  if (!Running()) return true;
  int status = 0;
  pid_t got;
  while ((got = ::waitpid(pid_, &status, block ? 0 : WNOHANG)) < 0 && errno == EINTR) {
  }
  if (got == 0) return false;
  status_ = got == pid_ ? status : 0;  // reaped elsewhere: nothing to hold against it
  pid_ = -1;
  pidfd_ = base::UniqueFd();
  return true;
}

}  // namespace bv::printer
