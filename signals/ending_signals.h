// SPDX-License-Identifier: MIT
// The signals whose default action ends the process: the one list that every handler of ours
// that must run before the end (the swap file removed, the terminal given back) is made from.
//
//   for (const int sig : bv::signals::EndingSignals()) ...
#pragma once

#include <csignal>
#include <vector>

namespace bv::signals {

// The crashes: a fault or an abort ends the process whatever its disposition, for a fault that
// is ignored simply happens again.
inline constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

bool IsCrash(int sig);

// Every signal whose default action ends the process, SIGKILL aside (nobody can catch it): the
// crashes, those that end it plainly or with a core, and the real-time ones (SIGRTMIN is known
// only at run time).
std::vector<int> EndingSignals();

bool IsEnding(int sig);

}  // namespace bv::signals
