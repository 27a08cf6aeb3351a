// SPDX-License-Identifier: MIT
#include "signals/registry.h"

#include <array>
#include <cerrno>
#include <cstddef>
#include <cstdlib>

#include "signals/ending_signals.h"
#include "signals/held_off.h"

namespace bv::signals {
namespace {

struct Entry {
  bool live = false;
  Stage stage = Stage::kRemoveFiles;
  sigset_t signals{};
  Handler handler = nullptr;
  void* data = nullptr;
};

// One signal's share of the registry.
struct Disposition {
  int holders = 0;    // the Handlings that took it
  int ignores = 0;    // the Ignoring scopes over it
  bool ends = false;  // its default action ends the process
  // What it did when the first of them began, and does again when the last one ends.
  struct sigaction before {};
};

struct ExitEntry {
  void (*run)(void*) = nullptr;
  void* data = nullptr;
};

// The slot: everything the handler and the exit hook may touch. Constant-initialized, so that
// it is whole before any code runs.
struct Slot {
  std::array<Entry, 16> handlings{};
  std::array<Disposition, NSIG> signals{};
  std::array<ExitEntry, 4> exits{};
  bool exit_hooked = false;
};
constinit Slot slot{};

Disposition& Of(int sig) {
  return slot.signals[static_cast<std::size_t>(sig)];
}

bool Catchable(int sig) {
  return sig > 0 && sig < NSIG && sig != SIGKILL && sig != SIGSTOP;
}

bool Taken(const Entry& entry, int sig, Stage stage) {
  return entry.live && entry.stage == stage && sigismember(&entry.signals, sig) == 1;
}

bool AnyAt(int sig, Stage stage) {
  for (const Entry& entry : slot.handlings) {
    if (Taken(entry, sig, stage)) return true;
  }
  return false;
}

void RunStage(int sig, Stage stage) {
  for (const Entry& entry : slot.handlings) {
    if (Taken(entry, sig, stage)) entry.handler(sig, entry.data);
  }
}

// The fourth step of the order in registry.h.
void TakeAsBefore(int sig, siginfo_t* info, void* context) {
  const Disposition& d = Of(sig);
  if ((d.before.sa_flags & SA_SIGINFO) != 0) {
    d.before.sa_sigaction(sig, info, context);
    return;
  }
  if (d.before.sa_handler != SIG_DFL && d.before.sa_handler != SIG_IGN) {
    d.before.sa_handler(sig);
    return;
  }
  if (!IsCrash(sig) && (d.before.sa_handler == SIG_IGN || !d.ends)) return;
  struct sigaction deflt {};
  deflt.sa_handler = SIG_DFL;
  sigemptyset(&deflt.sa_mask);
  sigaction(sig, &deflt, nullptr);
  raise(sig);  // held off until this handler returns (a fault simply happens again)
}

extern "C" void Dispatch(int sig, siginfo_t* info, void* context) {
  if (!Catchable(sig)) return;
  const int saved_errno = errno;
  const bool answered = AnyAt(sig, Stage::kEvent);
  RunStage(sig, Stage::kRemoveFiles);
  if (!answered) RunStage(sig, Stage::kRestoreTerminal);
  RunStage(sig, Stage::kEvent);
  if (!answered) TakeAsBefore(sig, info, context);
  errno = saved_errno;
}

// The disposition of a signal that a Handling holds. Every signal is held off while the handler
// runs, so that nothing breaks into the files' removal or the terminal's giving back.
struct sigaction Handled() {
  struct sigaction action {};
  sigfillset(&action.sa_mask);
  action.sa_sigaction = Dispatch;
  action.sa_flags = SA_SIGINFO | SA_RESTART | SA_ONSTACK;
  return action;
}

// The disposition the counts call for.
void Apply(int sig) {
  const Disposition& d = Of(sig);
  struct sigaction action = d.before;
  if (d.ignores > 0) {
    action = {};
    sigfillset(&action.sa_mask);
    action.sa_handler = SIG_IGN;
  } else if (d.holders > 0) {
    action = Handled();
  }
  sigaction(sig, &action, nullptr);
}

void Keep(int sig, const struct sigaction& before) {
  Disposition& d = Of(sig);
  d.before = before;
  d.ends = IsEnding(sig);
}

// The signal's disposition kept, when it is the first Handling or Ignoring to take it; false
// for a number the system refuses.
bool Enter(int sig) {
  const Disposition& d = Of(sig);
  if (d.holders > 0 || d.ignores > 0) return true;
  struct sigaction before {};
  if (sigaction(sig, nullptr, &before) != 0) return false;
  Keep(sig, before);
  return true;
}

enum class Now : std::uint8_t { kDefault, kIgnored, kHandled };

Now NowOf(const struct sigaction& now) {
  if ((now.sa_flags & SA_SIGINFO) != 0) return Now::kHandled;
  if (now.sa_handler == SIG_DFL) return Now::kDefault;
  return now.sa_handler == SIG_IGN ? Now::kIgnored : Now::kHandled;
}

bool Takes(Take take, Now now) {
  switch (take) {
    case Take::kAlways:
      return true;
    case Take::kUnlessIgnored:
      return now != Now::kIgnored;
    case Take::kAtDefault:
      return now == Now::kDefault;
  }
  return false;
}

template <typename Each>
void ForEachIn(const sigset_t& set, Each each) {
  for (int sig = 1; sig < NSIG; ++sig) {
    if (sigismember(&set, sig) == 1) each(sig);
  }
}

void RunExitHooks() {
  for (const ExitEntry& hook : slot.exits) {
    if (hook.run != nullptr) hook.run(hook.data);
  }
}

}  // namespace

Handling::Handling(Stage stage, std::span<const int> signals, Take take, Handler handler,
                   void* data) {
  const HeldOff held;
  std::size_t free = 0;
  while (free < slot.handlings.size() && slot.handlings[free].live) ++free;
  if (free == slot.handlings.size()) return;
  Entry& entry = slot.handlings[free];
  entry = Entry{true, stage, {}, handler, data};
  sigemptyset(&entry.signals);
  const struct sigaction handled = Handled();
  for (const int sig : signals) {
    if (!Catchable(sig) || sigismember(&entry.signals, sig) == 1) continue;
    Disposition& d = Of(sig);
    if (d.ignores > 0 || d.holders > 0) {
      // Held or ignored here already: one more hold leaves the disposition as it is.
      if (!Takes(take, d.ignores > 0 ? Now::kIgnored : Now::kHandled)) continue;
      ++d.holders;
      sigaddset(&entry.signals, sig);
      continue;
    }
    // Taken and asked of the system in one call: what it was decides, and is what is kept, or
    // put back at once when it does not take it. Every signal is held off meanwhile, so none
    // meets the handler in between.
    struct sigaction now {};
    if (sigaction(sig, &handled, &now) != 0) continue;
    if (!Takes(take, NowOf(now))) {
      sigaction(sig, &now, nullptr);
      continue;
    }
    Keep(sig, now);
    ++d.holders;
    sigaddset(&entry.signals, sig);
  }
  entry_ = static_cast<int>(free);
}

Handling::~Handling() {
  if (entry_ < 0) return;
  const HeldOff held;
  Entry& entry = slot.handlings[static_cast<std::size_t>(entry_)];
  entry.live = false;
  ForEachIn(entry.signals, [](int sig) {
    --Of(sig).holders;
    Apply(sig);
  });
}

bool Handling::Holds(int sig) const {
  return entry_ >= 0 && Catchable(sig) &&
         sigismember(&slot.handlings[static_cast<std::size_t>(entry_)].signals, sig) == 1;
}

Ignoring::Ignoring(std::span<const int> signals) {
  const HeldOff held;
  sigemptyset(&ignored_);
  for (const int sig : signals) {
    if (!Catchable(sig) || sigismember(&ignored_, sig) == 1 || !Enter(sig)) continue;
    ++Of(sig).ignores;
    sigaddset(&ignored_, sig);
    Apply(sig);
  }
}

Ignoring::~Ignoring() {
  const HeldOff held;
  ForEachIn(ignored_, [](int sig) {
    --Of(sig).ignores;
    Apply(sig);
  });
}

void StopUntilContinued() {
  struct sigaction deflt {
  }, now{};
  deflt.sa_handler = SIG_DFL;
  sigemptyset(&deflt.sa_mask);
  sigaction(SIGTSTP, &deflt, &now);
  raise(SIGTSTP);  // stops here until the shell continues the program
  sigaction(SIGTSTP, &now, nullptr);
}

ExitHook::ExitHook(void (*run)(void*), void* data) {
  std::size_t free = 0;
  while (free < slot.exits.size() && slot.exits[free].run != nullptr) ++free;
  if (free == slot.exits.size()) return;
  if (!slot.exit_hooked) slot.exit_hooked = std::atexit(RunExitHooks) == 0;
  slot.exits[free] = ExitEntry{run, data};
  entry_ = static_cast<int>(free);
}

ExitHook::~ExitHook() {
  if (entry_ >= 0) slot.exits[static_cast<std::size_t>(entry_)] = ExitEntry{};
}

}  // namespace bv::signals
