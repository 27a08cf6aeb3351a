// SPDX-License-Identifier: MIT
// The one list of the signals that end the process, checked against the system itself: each
// signal is raised in a child of its own at its default disposition.
#include "signals/ending_signals.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace bv::signals {
namespace {

// Whether `sig`, raised at its default disposition, ends a process (a stop, or a stop signal
// that an orphaned process group drops, does not).
bool EndsAChild(int sig) {
  const pid_t pid = fork();
  if (pid == 0) {
    const rlimit no_core{0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
    prctl(PR_SET_DUMPABLE, 0);
    signal(sig, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    raise(sig);
    _exit(0);
  }
  int status = 0;
  waitpid(pid, &status, WUNTRACED);
  if (WIFSTOPPED(status)) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return false;
  }
  return WIFSIGNALED(status) && WTERMSIG(status) == sig;
}

// The numbers a program may give a disposition: not those the C library keeps for itself.
std::vector<int> SettableSignals() {
  std::vector<int> settable;
  for (int sig = 1; sig < NSIG; ++sig) {
    struct sigaction now {};
    if (sig != SIGKILL && sig != SIGSTOP && sigaction(sig, nullptr, &now) == 0) {
      settable.push_back(sig);
    }
  }
  return settable;
}

TEST(EndingSignals, AreExactlyTheSignalsWhoseDefaultEndsTheProcess) {
  std::vector<int> ending;
  for (const int sig : SettableSignals()) {
    const bool ends = EndsAChild(sig);
    EXPECT_EQ(IsEnding(sig), ends) << strsignal(sig);
    if (ends) ending.push_back(sig);
  }
  std::vector<int> listed = EndingSignals();
  std::sort(listed.begin(), listed.end());
  EXPECT_EQ(listed, ending);
}

}  // namespace
}  // namespace bv::signals
