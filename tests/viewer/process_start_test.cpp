// SPDX-License-Identifier: MIT
// The process before the viewer opens anything: closed standard descriptors and SIGXFSZ. Each
// case runs in a child process of its own, whose descriptors and signals it may change.
#include "program/process_start.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <functional>

namespace bv::program {
namespace {

// The exit status of `body` run in a child process.
int InChild(const std::function<int()>& body) {
  const pid_t pid = fork();
  if (pid == 0) _exit(body());
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

bool OnDevNull(int fd) {
  struct stat at {
  }, null{};
  return fstat(fd, &at) == 0 && stat("/dev/null", &null) == 0 && at.st_rdev == null.st_rdev &&
         S_ISCHR(at.st_mode);
}

// A write to an output that was closed must fail as it would have, so that it is reported.
bool WritesFail(int fd) {
  return write(fd, "x", 1) < 0 && errno == EBADF;
}

TEST(PrepareProcess, ClosedStandardDescriptorsAreOpenedOnDevNull) {
  struct Case {
    const char* name;
    std::vector<int> closed;
  };
  for (const Case& c : {Case{"stdin", {0}}, Case{"stdout and stderr", {1, 2}},
                        Case{"all three", {0, 1, 2}}, Case{"stdin and stderr", {0, 2}}}) {
    const int status = InChild([&] {
      for (const int fd : c.closed) close(fd);
      PrepareProcess();
      for (const int fd : c.closed) {
        if (!OnDevNull(fd)) return 1;
        if (fd != STDIN_FILENO && !WritesFail(fd)) return 3;
      }
      // The next descriptor opened takes a number above them.
      const int next = open("/dev/null", O_RDONLY);
      return next > 2 ? 0 : 2;
    });
    EXPECT_EQ(status, 0) << c.name;
  }
}

TEST(PrepareProcess, AWritePastTheFileSizeLimitFailsInsteadOfEndingTheProcess) {
  const int status = InChild([] {
    PrepareProcess();
    const rlimit limit{16, 16};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 3;
    FILE* file = std::tmpfile();
    if (file == nullptr) return 4;
    const int fd = fileno(file);
    const char bytes[64] = {};
    const ssize_t first = write(fd, bytes, sizeof bytes);  // up to the limit
    const ssize_t second = write(fd, bytes, sizeof bytes);
    const bool refused = second < 0 && errno == EFBIG;
    std::fclose(file);
    return first == 16 && refused ? 0 : 1;
  });
  EXPECT_EQ(status, 0) << "100 + a signal number: the process was ended";
}

}  // namespace
}  // namespace bv::program
