// SPDX-License-Identifier: MIT
#include "signals/exec_defaults.h"

#include <signal.h>

namespace bv::signals {

void ResetForExec() {
  struct sigaction deflt {};
  deflt.sa_handler = SIG_DFL;
  sigemptyset(&deflt.sa_mask);
  // SIGKILL, SIGSTOP and the numbers the C library keeps for itself refuse; they are at their
  // defaults anyway.
  for (int sig = 1; sig < NSIG; ++sig) sigaction(sig, &deflt, nullptr);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
}

}  // namespace bv::signals
