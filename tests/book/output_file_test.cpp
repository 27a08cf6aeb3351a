// SPDX-License-Identifier: MIT
// mkbook's temporary files when a signal ends it, and a set of outputs whose last rename
// fails. The signal cases run in a child process of their own.
#include "tools/output_file.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <string>

#include "tests/support/temp_dir.h"
#include "tools/book_error.h"
#include "tools/temporary_files.h"

namespace bv::tools {
namespace {

namespace fs = std::filesystem;

// How `body`, run in a child process, ended: its exit status, or 128 + the signal.
int InChild(const std::function<int()>& body) {
  const pid_t pid = fork();
  if (pid == 0) _exit(body());
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST(TemporaryFiles, ASignalThatEndsMkbookRemovesThem) {
  for (const int sig : {SIGINT, SIGTERM, SIGHUP}) {
    testing::TempDir dir;
    const int status = InChild([&] {
      int fd = -1;
      const TemporaryName first = MakeTemporaryFile(dir.Path(), fd);
      const TemporaryName second = MakeTemporaryFile(dir.Path(), fd);
      ::raise(sig);
      return 0;
    });
    EXPECT_EQ(status, 128 + sig) << sig;
    EXPECT_TRUE(fs::is_empty(dir.Path())) << sig;
  }
}

TEST(TemporaryFiles, ASignalTheCallerIgnoresStaysIgnored) {
  testing::TempDir dir;
  const int status = InChild([&] {
    ::signal(SIGHUP, SIG_IGN);  // as nohup starts a program
    int fd = -1;
    const TemporaryName name = MakeTemporaryFile(dir.Path(), fd);
    ::raise(SIGHUP);
    return fs::exists(name.path()) ? 0 : 1;
  });
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(fs::is_empty(dir.Path())) << "removed on the ordinary way out";
}

// While a set is renamed into place a signal waits, and then still cleans up.
TEST(TemporaryFiles, AHeldSignalActsWhenReleased) {
  testing::TempDir dir;
  const int status = InChild([&] {
    int fd = -1;
    const TemporaryName name = MakeTemporaryFile(dir.Path(), fd);
    {
      const SignalsHeld held;
      ::raise(SIGTERM);
      if (!fs::exists(name.path())) return 1;
    }
    return 2;
  });
  EXPECT_EQ(status, 128 + SIGTERM);
  EXPECT_TRUE(fs::is_empty(dir.Path()));
}

TEST(TemporaryFiles, AWritePastTheFileSizeLimitIsAnErrorNotAnEnd) {
  testing::TempDir dir;
  const int status = InChild([&] {
    int fd = -1;
    const TemporaryName name = MakeTemporaryFile(dir.Path(), fd);
    struct sigaction now {};
    ::sigaction(SIGXFSZ, nullptr, &now);
    return now.sa_handler == SIG_IGN ? 0 : 1;
  });
  EXPECT_EQ(status, 0);
}

// A rename that fails after others succeeded puts the earlier files back as they were, and
// removes the new file where there was none.
TEST(OutputSet, ALateFailurePutsEveryTargetBack) {
  testing::TempDir dir;
  const std::string old_book = dir.File("a/old", "the old book");
  dir.Dir("b");
  const std::vector<std::uint8_t> bytes = {'n', 'e', 'w'};
  OutputSet set;
  set.Add(old_book, bytes, DataMode());
  set.Add(dir / "a/fresh", bytes, DataMode());
  set.Add(dir / "b/last", bytes, DataMode());
  // The last target's directory goes away, with the staged file in it.
  fs::rename(dir / "b", dir / "moved");
  EXPECT_THROW(set.Commit(), BookError);
  EXPECT_EQ(testing::ReadAll(old_book), "the old book");
  EXPECT_FALSE(fs::exists(dir / "a/fresh"));
  std::size_t left = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir / "a")) ++left;
  EXPECT_EQ(left, 1u) << "no temporary file and no second name is left";
}

}  // namespace
}  // namespace bv::tools
