// SPDX-License-Identifier: MIT
#include "runner/fatal_signal_unlink.h"

#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <csignal>
#include <cstring>
#include <vector>

namespace bv::launch {
namespace {

// The signals whose default action ends the process, but for SIGINT and SIGQUIT (and SIGKILL,
// which nobody catches); the real-time ones are added at run time.
constexpr std::array kEndingSignals = {
    SIGHUP, SIGTERM, SIGALRM, SIGUSR1, SIGUSR2, SIGPIPE, SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ,
    SIGIO,  SIGPWR,  SIGSYS,  SIGTRAP, SIGABRT, SIGSEGV, SIGBUS,    SIGFPE,  SIGILL,  SIGSTKFLT,
};

std::vector<int> EndingSignals() {
  std::vector<int> signals(kEndingSignals.begin(), kEndingSignals.end());
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) signals.push_back(sig);
  return signals;
}

struct Slot {
  bool taken = false;                    // by a guard; never touched by the handler
  volatile std::sig_atomic_t armed = 0;  // the file is still to be removed
  char path[PATH_MAX] = {};
  dev_t device = 0;
  ino_t inode = 0;
};

// The one piece of mutable static state: a signal handler can reach nothing else. It holds the
// files to remove and what each signal did before the first guard began.
struct Guarded {
  std::array<Slot, 4> slots;
  int guards = 0;
  std::array<struct sigaction, NSIG> before{};
  std::array<bool, NSIG> caught{};
};
Guarded guarded;

// Async-signal-safe: lstat and unlink only, and only a file that is still the one guarded.
void UnlinkGuardedFiles() {
  for (Slot& slot : guarded.slots) {
    if (!slot.armed) continue;
    struct stat st {};
    if (lstat(slot.path, &st) == 0 && st.st_dev == slot.device && st.st_ino == slot.inode)
      unlink(slot.path);
    slot.armed = 0;
  }
}

extern "C" void UnlinkSwapFilesOnSignal(int sig, siginfo_t* info, void* context) {
  UnlinkGuardedFiles();
  const struct sigaction& before = guarded.before[static_cast<std::size_t>(sig)];
  if ((before.sa_flags & SA_SIGINFO) != 0 && before.sa_sigaction != nullptr) {
    before.sa_sigaction(sig, info, context);
  } else if (before.sa_handler != SIG_DFL && before.sa_handler != SIG_IGN) {
    before.sa_handler(sig);
  } else {
    // Held off until this handler returns, and then taken under the default: the process ends
    // (a fault simply happens again).
    sigaction(sig, &before, nullptr);
    raise(sig);
  }
}

void CatchEndingSignals() {
  struct sigaction sa {};
  sa.sa_sigaction = UnlinkSwapFilesOnSignal;
  sa.sa_flags = SA_SIGINFO | SA_RESTART;
  sigfillset(&sa.sa_mask);  // nothing breaks into the unlinking
  for (const int sig : EndingSignals()) {
    const auto at = static_cast<std::size_t>(sig);
    struct sigaction now {};
    guarded.caught[at] = false;
    if (sigaction(sig, nullptr, &now) != 0 || now.sa_handler == SIG_IGN) continue;
    guarded.before[at] = now;
    guarded.caught[at] = sigaction(sig, &sa, nullptr) == 0;
  }
}

void RestoreEndingSignals() {
  for (const int sig : EndingSignals()) {
    const auto at = static_cast<std::size_t>(sig);
    if (guarded.caught[at]) sigaction(sig, &guarded.before[at], nullptr);
    guarded.caught[at] = false;
  }
}

}  // namespace

FatalSignalUnlink::FatalSignalUnlink(const std::string& path, dev_t device, ino_t inode) {
  if (path.size() >= PATH_MAX) return;
  for (std::size_t i = 0; i < guarded.slots.size(); ++i) {
    Slot& slot = guarded.slots[i];
    if (slot.taken) continue;
    slot.taken = true;
    // The path is in place before any handler can look at it.
    std::memcpy(slot.path, path.c_str(), path.size() + 1);
    slot.device = device;
    slot.inode = inode;
    slot.armed = 1;
    slot_ = static_cast<int>(i);
    if (guarded.guards++ == 0) CatchEndingSignals();
    return;
  }
}

FatalSignalUnlink::~FatalSignalUnlink() {
  if (slot_ < 0) return;
  if (--guarded.guards == 0) RestoreEndingSignals();
  Slot& slot = guarded.slots[static_cast<std::size_t>(slot_)];
  slot.armed = 0;
  slot.taken = false;
}

}  // namespace bv::launch
