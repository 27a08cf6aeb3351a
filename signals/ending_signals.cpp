// SPDX-License-Identifier: MIT
#include "signals/ending_signals.h"

#include <algorithm>
#include <iterator>

namespace bv::signals {
namespace {

// Those of the fixed numbers that are not crashes.
constexpr int kTerminating[] = {
    SIGHUP,    SIGINT,  SIGQUIT, SIGTRAP,   SIGUSR1, SIGUSR2, SIGPIPE, SIGALRM,
    SIGTERM,   SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGIO,   SIGSYS,
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
};

// The bounds are read at each call because the C library may keep some real-time numbers for
// itself, so these signals cannot stand in the constant table.
bool IsRealTime(int sig) {
  return sig >= SIGRTMIN && sig <= SIGRTMAX;
}

}  // namespace

bool IsCrash(int sig) {
  return std::find(std::begin(kCrashSignals), std::end(kCrashSignals), sig) !=
         std::end(kCrashSignals);
}

std::vector<int> EndingSignals() {
  std::vector<int> signals(std::begin(kCrashSignals), std::end(kCrashSignals));
  signals.insert(signals.end(), std::begin(kTerminating), std::end(kTerminating));
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) signals.push_back(sig);
  return signals;
}

// Tests the same three groups that EndingSignals lists. A number added to either array reaches
// both functions, but a new group must be added to each.
bool IsEnding(int sig) {
  return IsCrash(sig) || IsRealTime(sig) ||
         std::find(std::begin(kTerminating), std::end(kTerminating), sig) != std::end(kTerminating);
}

}  // namespace bv::signals
