// SPDX-License-Identifier: MIT
// The terminal given back when the program ends before the back end can give it back itself:
// on a crash (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT), on any other signal whose default
// action ends the program while it is at that default, and on std::exit. A signal ignored or
// handled when the catching starts is left so; the signals the back end answers as events
// (terminal_signals.h) are caught before, so they are left to it. The handler runs in the
// signal registry's terminal stage (signals/registry.h), after any file is removed.
//
//   bv::terminal::EmergencyGiveBack emergency;
//   emergency.Prepare(fd, shell_modes, reset, reset_with_shape, owner_gives_back, owner);
//   emergency.CatchEndingSignals();
//   emergency.Arm(true);   // the terminal is ours and raw
#pragma once

#include <termios.h>

#include <csignal>
#include <optional>
#include <string>
#include <string_view>

#include "signals/registry.h"

namespace bv::terminal {

class EmergencyGiveBack {
 public:
  EmergencyGiveBack() = default;
  ~EmergencyGiveBack();
  EmergencyGiveBack(const EmergencyGiveBack&) = delete;
  EmergencyGiveBack& operator=(const EmergencyGiveBack&) = delete;

  // On a signal: `reset` (or `reset_with_shape` once the cursor's style was changed) written
  // to `fd` and the `shell` modes set. On std::exit: `gives_back(owner)`.
  void Prepare(int fd, const struct termios& shell, std::string_view reset,
               std::string_view reset_with_shape, void (*gives_back)(void*), void* owner);
  // Whether the terminal is taken (and so is to be given back).
  void Arm(bool armed);
  void ShapeChanged(bool changed);
  void CatchEndingSignals();
  // The dispositions as they were, and std::exit no longer calls the owner.
  void Restore();

 private:
  static void GiveBack(int sig, void* self);

  // What the handler reads.
  volatile std::sig_atomic_t armed_ = 0;  // the terminal is ours and raw
  volatile std::sig_atomic_t shape_changed_ = 0;
  int fd_ = -1;
  struct termios shell_ {};
  // The screen given back: attributes off, the cursor shown, the main screen; the second also
  // resets the cursor's style.
  std::string reset_[2];

  std::optional<signals::ExitHook> at_exit_;
  std::optional<signals::Handling> crashes_, ending_;
};

}  // namespace bv::terminal
