// SPDX-License-Identifier: MIT
#include "tools/view_book.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/read_write_all.h"
#include "base/unique_fd.h"
#include "tools/book_error.h"

extern char** environ;

namespace bv::tools {
namespace {

// The temporary program, removed when it goes out of scope.
class TemporaryProgram {
 public:
  explicit TemporaryProgram(const std::vector<std::uint8_t>& bytes) {
    const char* dir = std::getenv("TMPDIR");
    path_ = std::string(dir && *dir ? dir : "/tmp") + "/mkbook-view-XXXXXX";
    base::UniqueFd fd(::mkstemp(path_.data()));
    if (fd.get() < 0) {
      const std::string why = std::strerror(errno);
      path_.clear();
      throw BookError(std::string("cannot make a temporary book: ") + why);
    }
    if (::fchmod(fd.get(), S_IRWXU) != 0 || !base::WriteAll(fd.get(), bytes.data(), bytes.size()) ||
        !fd.Close()) {
      throw BookError(path_ + ": cannot write: " + std::strerror(errno));
    }
  }
  TemporaryProgram(const TemporaryProgram&) = delete;
  TemporaryProgram& operator=(const TemporaryProgram&) = delete;
  ~TemporaryProgram() {
    if (!path_.empty()) ::unlink(path_.c_str());
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// While the book runs, a Ctrl-C or Ctrl-\ at the terminal is the book's: mkbook waits on, so
// that it removes the file afterwards, as a shell does for the command it runs.
class KeyboardSignalsIgnored {
 public:
  KeyboardSignalsIgnored() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    ::sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGINT, &ignore, &int_);
    ::sigaction(SIGQUIT, &ignore, &quit_);
  }
  KeyboardSignalsIgnored(const KeyboardSignalsIgnored&) = delete;
  KeyboardSignalsIgnored& operator=(const KeyboardSignalsIgnored&) = delete;
  ~KeyboardSignalsIgnored() {
    ::sigaction(SIGINT, &int_, nullptr);
    ::sigaction(SIGQUIT, &quit_, nullptr);
  }
  const struct sigaction& saved_int() const { return int_; }

 private:
  struct sigaction int_ {};
  struct sigaction quit_ {};
};

}  // namespace

int ViewBook(const std::vector<std::uint8_t>& viewer) {
  const TemporaryProgram program(viewer);
  const KeyboardSignalsIgnored keyboard;
  // The book starts with the dispositions mkbook was given, not the ones it holds while it waits.
  posix_spawnattr_t attr;
  ::posix_spawnattr_init(&attr);
  sigset_t defaults;
  ::sigemptyset(&defaults);
  ::sigaddset(&defaults, SIGINT);
  ::sigaddset(&defaults, SIGQUIT);
  if (keyboard.saved_int().sa_handler != SIG_IGN) {
    ::posix_spawnattr_setsigdefault(&attr, &defaults);
    ::posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF);
  }
  std::string argv0 = program.path();
  char* argv[] = {argv0.data(), nullptr};
  pid_t pid = -1;
  const int spawned = ::posix_spawn(&pid, program.path().c_str(), nullptr, &attr, argv, environ);
  ::posix_spawnattr_destroy(&attr);
  if (spawned != 0) throw BookError(program.path() + ": cannot run: " + std::strerror(spawned));
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR)
      throw BookError(std::string("cannot wait for the book: ") + std::strerror(errno));
  }
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

}  // namespace bv::tools
