// SPDX-License-Identifier: MIT
#include "terminal/emergency_give_back.h"

#include <unistd.h>

#include "signals/ending_signals.h"
#include "signals/held_off.h"

namespace bv::terminal {

// With async-signal-safe calls only; the registry then lets the signal take its course. A
// terminal that has gone answers these writes with an error, not with a SIGPIPE, and every
// other signal is held off meanwhile, so that none breaks into the giving back.
void EmergencyGiveBack::GiveBack(int /*sig*/, void* self) {
  auto& me = *static_cast<EmergencyGiveBack*>(self);
  if (me.armed_ == 0) return;
  me.armed_ = 0;
  const std::string& reset = me.reset_[me.shape_changed_ != 0 ? 1 : 0];
  [[maybe_unused]] const ssize_t n = write(me.fd_, reset.data(), reset.size());
  tcsetattr(me.fd_, TCSADRAIN, &me.shell_);
}

EmergencyGiveBack::~EmergencyGiveBack() {
  Restore();
}

void EmergencyGiveBack::Prepare(int fd, const struct termios& shell, std::string_view reset,
                                std::string_view reset_with_shape, void (*gives_back)(void*),
                                void* owner) {
  const signals::HeldOff held;  // the handler never reads a string half replaced
  fd_ = fd;
  shell_ = shell;
  reset_[0] = reset;
  reset_[1] = reset_with_shape;
  shape_changed_ = 0;
  at_exit_.emplace(gives_back, owner);
}

void EmergencyGiveBack::Arm(bool armed) {
  armed_ = armed ? 1 : 0;
}

void EmergencyGiveBack::ShapeChanged(bool changed) {
  shape_changed_ = changed ? 1 : 0;
}

// The crashes whatever their disposition, for ignoring one does not keep a fault from ending
// the program. The others only while at their default, so that a signal the program (or whoever
// started it, as nohup or a shell does) ignores or handles stays so; one ignored for a while
// later, as SIGQUIT is while another program runs, is caught again once put back. SIGPIPE is one
// of them: a write whose reader has gone ends the program like any of them.
void EmergencyGiveBack::CatchEndingSignals() {
  crashes_.emplace(signals::Stage::kRestoreTerminal, signals::kCrashSignals, signals::Take::kAlways,
                   GiveBack, this);
  ending_.emplace(signals::Stage::kRestoreTerminal, signals::EndingSignals(),
                  signals::Take::kAtDefault, GiveBack, this);
}

void EmergencyGiveBack::Restore() {
  ending_.reset();
  crashes_.reset();
  at_exit_.reset();
}

}  // namespace bv::terminal
