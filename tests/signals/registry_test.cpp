// SPDX-License-Identifier: MIT
// The signal registry in this process: the order its handlers run in, which signals a Handling
// takes, the dispositions it puts back, and how a signal ends the process (in death tests).
#include "signals/registry.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/saved_signals.h"

namespace bv::signals {
namespace {

using testing::HandlerOf;
using testing::SavedSignals;
using testing::SetHandler;

// What the handlers did, one letter each: f files, t terminal, e event, b the handler before.
std::string trace;

void Step(char c) {
  trace += c;  // only ever run from raise() on this thread, so no real signal context
}
// The handler in place before the registry takes the signal; a b in the trace means that the
// registry passed the signal on to it.
extern "C" void Before(int) {
  Step('b');
}
void Files(int, void*) {
  Step('f');
}
void Terminal(int, void*) {
  Step('t');
}
void Event(int, void*) {
  Step('e');
}

// Ties each stage to its own letter, so that the trace shows which stages ran and in what order.
Handler HandlerFor(Stage stage) {
  switch (stage) {
    case Stage::kRemoveFiles:
      return Files;
    case Stage::kRestoreTerminal:
      return Terminal;
    case Stage::kEvent:
      return Event;
  }
  return nullptr;
}

// The signal is held for as long as the returned object lives; resetting the pointer gives it
// back.
std::unique_ptr<Handling> Hold(Stage stage, int sig, Take take = Take::kAlways) {
  const int one[] = {sig};
  return std::make_unique<Handling>(stage, one, take, HandlerFor(stage), nullptr);
}

TEST(SignalRegistry, RunsTheStagesInOrderWhateverTheOrderTheyCameIn) {
  struct Case {
    std::vector<Stage> registered;
    std::string run;
  };
  const Case cases[] = {
      // The event answers the signal: the terminal stays, the handler before is not called.
      {{Stage::kEvent, Stage::kRestoreTerminal, Stage::kRemoveFiles}, "fe"},
      {{Stage::kRestoreTerminal, Stage::kRemoveFiles}, "ftb"},
      {{Stage::kRemoveFiles}, "fb"},
      {{Stage::kEvent}, "e"},
  };
  const SavedSignals saved({SIGUSR1});
  for (const Case& c : cases) {
    // Must come before the holds: the registry calls, and later puts back, the disposition it
    // finds when it takes the signal.
    SetHandler(SIGUSR1, Before);
    std::vector<std::unique_ptr<Handling>> handlings;
    // The vector keeps all the holds alive until the end of the round, so they are in force
    // together when the signal is raised.
    for (const Stage stage : c.registered) handlings.push_back(Hold(stage, SIGUSR1));
    trace.clear();
    // raise returns only after the handler has run on this thread, so the trace is complete on the
    // next line.
    raise(SIGUSR1);
    EXPECT_EQ(trace, c.run) << c.run;
  }
}

TEST(SignalRegistry, TakesASignalByWhatItDoesWhenTheHandlingBegins) {
  // The last two are states made by the registry itself: the signal starts at its default and is
  // then held or ignored through an object of this test.
  enum class Was { kDefault, kIgnored, kHandler, kHeldHere, kIgnoredHere };
  struct Case {
    Was was;
    bool always, unless_ignored, at_default;
  };
  const Case cases[] = {
      {Was::kDefault, true, true, true},       {Was::kIgnored, true, false, false},
      {Was::kHandler, true, true, false},      {Was::kHeldHere, true, true, false},
      {Was::kIgnoredHere, true, false, false},
  };
  const SavedSignals saved({SIGUSR2});
  for (const Case& c : cases) {
    SetHandler(SIGUSR2, c.was == Was::kIgnored   ? SIG_IGN
                        : c.was == Was::kHandler ? Before
                                                 : SIG_DFL);
    // These come before the disposition is noted below, since each of them changes it. A signal
    // held here no longer counts as being at its default.
    const auto held = c.was == Was::kHeldHere ? Hold(Stage::kEvent, SIGUSR2) : nullptr;
    const int one[] = {SIGUSR2};
    const auto ignoring = c.was == Was::kIgnoredHere ? std::make_unique<Ignoring>(one) : nullptr;
    const auto before = HandlerOf(SIGUSR2);
    for (const auto& [take, expected] :
         {std::pair{Take::kAlways, c.always}, std::pair{Take::kUnlessIgnored, c.unless_ignored},
          std::pair{Take::kAtDefault, c.at_default}}) {
      // The Handling is a temporary that ends with this statement, so the next check sees the
      // disposition after it was given back.
      EXPECT_EQ(Hold(Stage::kRemoveFiles, SIGUSR2, take)->Holds(SIGUSR2), expected)
          << static_cast<int>(c.was) << " " << static_cast<int>(take);
      // Taken and given back, or not taken at all: as it was either way.
      EXPECT_EQ(HandlerOf(SIGUSR2), before)
          << static_cast<int>(c.was) << " " << static_cast<int>(take);
    }
  }
}

TEST(SignalRegistry, PutsTheDispositionBackWhenTheLastHoldEnds) {
  const SavedSignals saved({SIGUSR1});
  SetHandler(SIGUSR1, Before);
  const int one[] = {SIGUSR1};
  auto files = Hold(Stage::kRemoveFiles, SIGUSR1);
  // Ignoring wins over the hold that is already there, and the disposition becomes SIG_IGN.
  auto ignoring = std::make_unique<Ignoring>(one);
  EXPECT_EQ(HandlerOf(SIGUSR1), SIG_IGN);
  files.reset();
  EXPECT_EQ(HandlerOf(SIGUSR1), SIG_IGN) << "still ignored";
  // Taken while the signal is ignored, this hold has no effect on the disposition until the
  // Ignoring ends.
  auto terminal = Hold(Stage::kRestoreTerminal, SIGUSR1);
  ignoring.reset();
  trace.clear();
  raise(SIGUSR1);
  // There is no f, because the files' hold ended earlier, and the handler from before still comes
  // last.
  EXPECT_EQ(trace, "tb") << "handled again";
  terminal.reset();
  EXPECT_EQ(HandlerOf(SIGUSR1), Before);
}

TEST(SignalRegistry, OneHandlingTooManyTakesNothing) {
  const SavedSignals saved({SIGUSR1});
  std::vector<std::unique_ptr<Handling>> handlings;
  // Sixteen holds take up the places there are. One more is still constructed, but it does not
  // hold the signal, which a caller can learn only from Holds.
  for (int i = 0; i < 16; ++i) handlings.push_back(Hold(Stage::kRemoveFiles, SIGUSR1));
  EXPECT_TRUE(handlings.back()->Holds(SIGUSR1));
  EXPECT_FALSE(Hold(Stage::kRemoveFiles, SIGUSR1)->Holds(SIGUSR1));
  handlings.pop_back();
  EXPECT_TRUE(Hold(Stage::kRemoveFiles, SIGUSR1)->Holds(SIGUSR1)) << "a free place again";
}

// Written to the standard error, which the death test reads: the handler ran in the child.
void Removed(int, void*) {
  // write may be called in a signal handler, unlike the stream functions.
  [[maybe_unused]] const ssize_t n = write(STDERR_FILENO, "removed", 7);
}

using SignalRegistryDeathTest = ::testing::Test;

TEST(SignalRegistryDeathTest, ASignalEndsTheProcessAsItsDispositionBeforeSays) {
  struct Case {
    const char* name;
    int sig;
    void (*before)(int);
    bool ends;
  };
  // SIGSEGV ends the process even though it was ignored before, while an ignored SIGUSR1 does not.
  // SIGWINCH is at its default, but that default is to do nothing, so the process goes on.
  const Case cases[] = {
      {"at its default", SIGUSR1, SIG_DFL, true},
      {"a real-time one", SIGRTMIN, SIG_DFL, true},
      {"a crash, even ignored", SIGSEGV, SIG_IGN, true},
      {"ignored", SIGUSR1, SIG_IGN, false},
      {"one whose default goes on", SIGWINCH, SIG_DFL, false},
  };
  for (const Case& c : cases) {
    // Runs in the death test's child, so neither the changed disposition nor the signal touches
    // the test process.
    const auto run = [&] {
      SetHandler(c.sig, c.before);
      const int one[] = {c.sig};
      const Handling handling(Stage::kRemoveFiles, one, Take::kAlways, Removed, nullptr);
      raise(c.sig);
      // Reached only if the signal did not end the process; exit code 0 is therefore the sign that
      // it went on.
      std::_Exit(0);
    };
    if (c.ends) {
      // The text is expected in both branches: the files' handler runs whether or not the process
      // then ends.
      EXPECT_EXIT(run(), ::testing::KilledBySignal(c.sig), "removed") << c.name;
    } else {
      EXPECT_EXIT(run(), ::testing::ExitedWithCode(0), "removed") << c.name;
    }
  }
}

void GivenBack(void*) {
  [[maybe_unused]] const ssize_t n = write(STDERR_FILENO, "given back", 10);
}

TEST(SignalRegistryDeathTest, AnExitHookRunsAtExitForItsLifetimeOnly) {
  // std::exit does not destroy local objects, so the hook is still in force when the exit
  // functions run.
  EXPECT_EXIT(
      {
        const ExitHook hook(GivenBack, nullptr);
        std::exit(3);
      },
      ::testing::ExitedWithCode(3), "given back");
  // Here the inner block ends the hook's lifetime before the exit, so its text must be absent.
  EXPECT_EXIT(
      {
        { const ExitHook hook(GivenBack, nullptr); }
        std::exit(4);
      },
      ::testing::ExitedWithCode(4), ::testing::Not(::testing::HasSubstr("given back")));
}

}  // namespace
}  // namespace bv::signals
