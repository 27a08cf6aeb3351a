// SPDX-License-Identifier: MIT
// The one place where the process's signal dispositions change. Each concern that must act on
// a signal holds a Handling: a function that the one handler the registry installs runs for the
// signals the Handling took. On a signal the registry runs, in this order:
//
//   1. the kRemoveFiles handlers: files that must not outlive the process (the swap file, which
//      holds a copy of the viewer's memory), whatever becomes of the signal;
//   2. the kRestoreTerminal handlers: the terminal given back as it was found, only when the
//      signal is to end the process here, that is when no kEvent handler takes it;
//   3. the kEvent handlers: the program answers the signal itself and goes on;
//   4. when no kEvent handler took it, what the signal did before the registry took it: a
//      handler of someone else's is called; an ignored signal stays ignored (but a crash, which
//      would only happen again); a signal at its default is taken under that default as soon as
//      the handler returns, which ends the process (one whose default lets the process go on
//      simply goes).
//
// Handlers of one stage run in no set order. A handler gets the `data` it was registered with
// and keeps to async-signal-safe calls; everything a handler may read lives in its own object,
// and what the registry itself keeps lives in one process-wide slot (registry.cpp), the one
// piece of mutable static state of the program, for a signal handler can reach nothing else.
// The registry is changed from the thread that handles the signals, with every signal held off
// meanwhile, so no handler sees a change half made.
//
//   bv::signals::Handling removal(bv::signals::Stage::kRemoveFiles, bv::signals::EndingSignals(),
//                                 bv::signals::Take::kUnlessIgnored, RemoveTheFile, &file);
#pragma once

#include <signal.h>

#include <cstdint>
#include <span>

namespace bv::signals {

enum class Stage : std::uint8_t { kRemoveFiles, kRestoreTerminal, kEvent };

// Which of the signals it is given a Handling takes, by what each does when the Handling begins.
enum class Take : std::uint8_t {
  kAlways,         // every one, ignored or handled
  kUnlessIgnored,  // not one that is ignored now: it stays ignored
  kAtDefault,      // only one at its default now: one ignored or handled (here too) stays so
};

// Async-signal-safe.
using Handler = void (*)(int sig, void* data);

// `handler(sig, data)` on each signal taken, for the Handling's lifetime; when the last Handling
// and Ignoring of a signal ends, the signal goes back to what it did before. Up to 16 at a time;
// one more takes nothing.
class Handling {
 public:
  Handling(Stage stage, std::span<const int> signals, Take take, Handler handler, void* data);
  ~Handling();
  Handling(const Handling&) = delete;
  Handling& operator=(const Handling&) = delete;

  bool Holds(int sig) const;

 private:
  int entry_ = -1;
};

// `signals` ignored for the scope's lifetime, as a shell ignores SIGINT and SIGQUIT while a
// program has the terminal, and then handled again as before. Scopes nest.
class Ignoring {
 public:
  explicit Ignoring(std::span<const int> signals);
  ~Ignoring();
  Ignoring(const Ignoring&) = delete;
  Ignoring& operator=(const Ignoring&) = delete;

 private:
  sigset_t ignored_{};
};

// Stops the process as SIGTSTP's default does, whatever handles SIGTSTP now, and returns once it
// is continued, SIGTSTP handled as before.
void StopUntilContinued();

// `run(data)` at std::exit (and a return from main) for the hook's lifetime: the way out on which
// the owner's destructors do not run. Up to 4 at a time; one more does nothing.
class ExitHook {
 public:
  ExitHook(void (*run)(void*), void* data);
  ~ExitHook();
  ExitHook(const ExitHook&) = delete;
  ExitHook& operator=(const ExitHook&) = delete;

 private:
  int entry_ = -1;
};

}  // namespace bv::signals
