// SPDX-License-Identifier: MIT
#include "runner/program_start.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <fstream>
#include <sstream>

#include "tests/support/temp_dir.h"

namespace bv::runner {
namespace {

using testing::TempDir;

std::string Slurp(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(SplitCommandLine, SplitsOnBlanksAfterCuttingTo126) {
  EXPECT_EQ(SplitCommandLine("  a.txt   /b  "), (std::vector<std::string>{"a.txt", "/b"}));
  EXPECT_EQ(SplitCommandLine("   "), std::vector<std::string>{});
  EXPECT_EQ(SplitCommandLine("x;rm -rf y|z"), (std::vector<std::string>{"x;rm", "-rf", "y|z"}));
  const std::string long_line = std::string(120, 'a') + " bcdefghij";
  EXPECT_EQ(SplitCommandLine(long_line),
            (std::vector<std::string>{std::string(120, 'a'), "bcdef"}));
}

TEST(LoadErrorFor, KeepsNotFoundAndNotEnoughMemoryApart) {
  EXPECT_EQ(LoadErrorFor(ENOENT), kFileNotFound);
  EXPECT_EQ(LoadErrorFor(ENOMEM), kNotEnoughMemory);
  EXPECT_EQ(LoadErrorFor(E2BIG), kNotEnoughMemory);
  for (int e : {EACCES, ENOEXEC, EISDIR, EPERM, ENOTDIR, EIO}) {
    EXPECT_NE(LoadErrorFor(e), kRunOk) << e;
    EXPECT_NE(LoadErrorFor(e), kSwapFailed) << e;
    EXPECT_NE(LoadErrorFor(e), kFileNotFound) << e;
    EXPECT_NE(LoadErrorFor(e), kNotEnoughMemory) << e;
  }
}

class PosixProgramStarterTest : public ::testing::Test {
 protected:
  std::string Script(const std::string& leaf, const std::string& body, unsigned mode = 0755) {
    return dir_.File(leaf, "#!/bin/sh\n" + body, mode);
  }
  TempDir dir_;
  PosixProgramStarter starter_;
};

TEST_F(PosixProgramStarterTest, HandsTheArgumentsOverWithoutAShell) {
  const std::string out = dir_ / "out";
  const std::string prog =
      Script("args.sh", R"(for a in "$@"; do printf '%s\n' "$a"; done > ')" + out + "'\n");
  EXPECT_EQ(starter_.Run(prog, SplitCommandLine("one $HOME `id` ;two *")), kRunOk);
  EXPECT_EQ(Slurp(out), "one\n$HOME\n`id`\n;two\n*\n");
}

TEST_F(PosixProgramStarterTest, ReportsWhyAProgramCouldNotStart) {
  const std::string plain = Script("plain.sh", "exit 0\n", 0644);
  const std::string garbage = dir_.File("garbage",
                                        std::string("\x7f"
                                                    "ELF\x01\x02",
                                                    6),
                                        0755);
  EXPECT_EQ(starter_.Run(dir_ / "missing", {}), kFileNotFound);
  EXPECT_EQ(starter_.Run("", {}), kFileNotFound);
  EXPECT_EQ(starter_.Run(dir_.Path(), {}), kAccessDenied);
  EXPECT_EQ(starter_.Run(plain, {}), kAccessDenied);
  EXPECT_EQ(starter_.Run(garbage, {}), kBadFormat);
}

TEST_F(PosixProgramStarterTest, ARunEndsWithZeroWhateverTheProgramDid) {
  EXPECT_EQ(starter_.Run(Script("fail.sh", "exit 3\n"), {}), kRunOk);
  EXPECT_EQ(starter_.Run(Script("killed.sh", "kill -KILL $$\n"), {}), kRunOk);
  // One that is stopped is continued rather than waited for forever.
  EXPECT_EQ(starter_.Run(Script("stopped.sh", "kill -STOP $$\nexit 0\n"), {}), kRunOk);
}

TEST_F(PosixProgramStarterTest, IgnoresInterruptAndQuitWhileTheProgramRuns) {
  // The program interrupts the viewer and reports which signals it was started with ignored.
  const std::string out = dir_ / "ignored";
  const std::string prog = Script("sig.sh",
                                  "kill -INT $PPID; kill -QUIT $PPID\n"
                                  "grep SigIgn /proc/$$/status > '" +
                                      out + "'\n");
  struct sigaction before {};
  sigaction(SIGINT, nullptr, &before);
  ASSERT_EQ(starter_.Run(prog, {}), kRunOk);  // still alive to see this
  struct sigaction after {};
  sigaction(SIGINT, nullptr, &after);
  EXPECT_EQ(after.sa_handler, before.sa_handler);

  const std::string line = Slurp(out);
  ASSERT_EQ(line.rfind("SigIgn:", 0), 0u) << line;
  const unsigned long long ignored = std::stoull(line.substr(7), nullptr, 16);
  EXPECT_EQ(ignored & (1ull << (SIGINT - 1)), 0u);
  EXPECT_EQ(ignored & (1ull << (SIGQUIT - 1)), 0u);
}

// The shell's own mask and ignored signals as it started, read by its builtins alone: a command
// it forked would see the shell's mask while the shell holds signals off around the fork.
constexpr std::string_view kReportSignals =
    "while read -r l; do case $l in SigBlk*|SigIgn*) echo \"$l\";; esac; done < /proc/$$/status";

// The viewer's dispositions and mask as they were, whatever a test did to them.
class SavedSignals {
 public:
  SavedSignals() {
    for (int sig = 1; sig < NSIG; ++sig) sigaction(sig, nullptr, &saved_[sig]);
    sigprocmask(SIG_SETMASK, nullptr, &mask_);
  }
  ~SavedSignals() {
    for (int sig = 1; sig < NSIG; ++sig) sigaction(sig, &saved_[sig], nullptr);
    sigprocmask(SIG_SETMASK, &mask_, nullptr);
  }
  SavedSignals(const SavedSignals&) = delete;
  SavedSignals& operator=(const SavedSignals&) = delete;

 private:
  struct sigaction saved_[NSIG] {};
  sigset_t mask_{};
};

extern "C" void Handled(int) {}

TEST_F(PosixProgramStarterTest, StartsTheProgramWithEverySignalAtItsDefaultAndNoneBlocked) {
  const std::string out = dir_ / "signals";
  const std::string prog = Script("report.sh", std::string(kReportSignals) + " > '" + out + "'\n");
  const SavedSignals saved;
  // As a viewer may have them: SIGXFSZ ignored from the start, SIGPIPE while the text is written,
  // SIGHUP by nohup; some held off, one handled.
  for (const int sig : {SIGXFSZ, SIGPIPE, SIGHUP, SIGUSR1}) signal(sig, SIG_IGN);
  signal(SIGALRM, Handled);
  sigset_t held;
  sigemptyset(&held);
  for (const int sig : {SIGUSR2, SIGTERM, SIGCHLD}) sigaddset(&held, sig);
  sigprocmask(SIG_BLOCK, &held, nullptr);

  ASSERT_EQ(starter_.Run(prog, {}), kRunOk);
  EXPECT_EQ(Slurp(out), "SigBlk:\t0000000000000000\nSigIgn:\t0000000000000000\n");
}

}  // namespace
}  // namespace bv::runner
