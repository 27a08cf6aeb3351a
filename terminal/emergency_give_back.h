// SPDX-License-Identifier: MIT
// The terminal given back when the program ends before the back end can give it back itself:
// on a crash (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT), on any other signal whose default
// action ends the program while it is at that default, and on std::exit. A signal ignored or
// handled when the catching starts is left so.
//
//   bv::console::EmergencyGiveBack emergency;
//   emergency.Prepare(fd, shell_modes, reset, reset_with_shape, owner_gives_back, owner);
//   emergency.CatchEndingSignals();
//   emergency.Arm(true);   // the terminal is ours and raw
#pragma once

#include <termios.h>

#include <string_view>
#include <vector>

namespace bv::console {

// One at a time per process: its state lives in the one slot the signal handler may touch.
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
  std::vector<int> caught_;
};

}  // namespace bv::console
