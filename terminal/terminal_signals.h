// SPDX-License-Identifier: MIT
// The signals the viewer answers as events: SIGWINCH, SIGTERM, SIGHUP, SIGINT, SIGTSTP and
// SIGCONT. They are events of the signal registry (signals/registry.h): their handler writes the
// signal's number to a pipe, which the back end polls beside the keyboard, so that nothing but
// that one write happens inside the handler.
//
//   bv::terminal::SignalPipe signals;
//   signals.Catch();
//   poll({keyboard, signals.ReadFd()}) ... for (int sig; (sig = signals.Next()) >= 0;) ...
#pragma once

#include <array>
#include <csignal>
#include <optional>

#include "base/unique_fd.h"
#include "signals/registry.h"

namespace bv::terminal {

inline constexpr std::array<int, 6> kCaughtSignals = {SIGWINCH, SIGTERM, SIGHUP,
                                                      SIGINT,   SIGTSTP, SIGCONT};

class SignalPipe {
 public:
  SignalPipe() = default;
  ~SignalPipe() { Restore(); }
  SignalPipe(const SignalPipe&) = delete;
  SignalPipe& operator=(const SignalPipe&) = delete;

  // Throws std::runtime_error when there is no pipe to be had. The signals are caught whatever
  // their disposition.
  void Catch();
  // The signals back to what they did before Catch.
  void Restore();
  // SIGTSTP caught, or as it was before (while another program has the terminal, Ctrl-Z stops
  // both, as a shell would).
  void CatchStop(bool catch_it);
  // Stops the process as SIGTSTP would by default and returns once it is continued; the
  // signals of the stop itself are dropped.
  void StopHere();

  // The end to poll, -1 while nothing is caught.
  int ReadFd() const { return read_.get(); }
  // The next signal that arrived, -1 when none is waiting.
  int Next();
  // `sig` goes back for the next reader.
  void PutBack(int sig);

 private:
  static void Write(int sig, void* self);
  void Drain();

  base::UniqueFd read_, write_;
  std::optional<signals::Handling> events_;  // all but SIGTSTP
  std::optional<signals::Handling> stop_;
};

}  // namespace bv::terminal
