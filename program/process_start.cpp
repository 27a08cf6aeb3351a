// SPDX-License-Identifier: MIT
#include "program/process_start.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace bv::program {
namespace {

bool Closed(int fd) {
  return fcntl(fd, F_GETFD) < 0 && errno == EBADF;
}

}  // namespace

void PrepareProcess() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (!Closed(fd)) continue;
    // The lowest free number is the closed one; it stays open for the whole run. Read-only,
    // so that writes to a closed output still fail (EBADF) and are reported, not lost.
    const int opened = open("/dev/null", O_RDONLY);
    if (opened >= 0 && opened != fd) close(opened);
  }
  std::signal(SIGXFSZ, SIG_IGN);
}

base::UniqueFd KeyboardTerminal() {
  if (isatty(STDIN_FILENO)) return base::UniqueFd();
  return base::UniqueFd(open("/dev/tty", O_RDONLY | O_CLOEXEC | O_NOCTTY));
}

}  // namespace bv::program
