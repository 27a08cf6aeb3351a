// SPDX-License-Identifier: MIT
#include "terminal/emergency_give_back.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace bv::console {
namespace {

// Crashes: caught whatever their disposition, for ignoring one does not keep a fault from
// ending the program.
constexpr std::array<int, 5> kFatalSignals = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
// The other signals whose default action ends the program (SIGKILL aside), and the real-time
// ones below: caught only while at that default, so that a signal the program (or whoever
// started it, as nohup or a shell does) ignores or handles stays so; one ignored for a while
// later, as SIGQUIT is while another program runs, is caught again once put back. SIGPIPE is
// one: a write whose reader has gone ends the program like any of them. A terminal that has
// gone answers the writes that give it back with an error, not with another SIGPIPE, and the
// handler holds every other signal off meanwhile, so that none breaks into the giving back.
constexpr std::array kEndingSignals = {
    SIGQUIT,   SIGUSR1, SIGUSR2, SIGPIPE, SIGALRM, SIGVTALRM,
    SIGPROF,   SIGXCPU, SIGXFSZ, SIGSYS,  SIGTRAP, SIGIO,
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
};

// All that the handler and the exit hook may touch: an async-signal-safe slot (one
// EmergencyGiveBack at a time).
struct Slot {
  volatile std::sig_atomic_t armed = 0;  // the terminal is ours and raw
  volatile std::sig_atomic_t shape_changed = 0;
  int fd = -1;
  struct termios shell {};
  // The screen given back: attributes off, the cursor shown, the main screen; the second also
  // resets the cursor's style.
  std::array<std::array<char, 256>, 2> reset{};
  std::array<std::size_t, 2> reset_length{};
  // What each signal the terminal is given back on did before, by number.
  std::array<struct sigaction, NSIG> before{};
  // The owner's own way back, for std::exit.
  void (*at_exit)(void*) = nullptr;
  void* owner = nullptr;
};
Slot slot;

// The terminal back as it was found with async-signal-safe calls only, then the signal again
// under the disposition the program had before (its default for all but the crashes).
extern "C" void OnEndingSignal(int sig) {
  if (slot.armed) {
    slot.armed = 0;
    const auto which = static_cast<std::size_t>(slot.shape_changed != 0);
    [[maybe_unused]] const ssize_t n =
        write(slot.fd, slot.reset[which].data(), slot.reset_length[which]);
    tcsetattr(slot.fd, TCSADRAIN, &slot.shell);
  }
  struct sigaction before = slot.before[static_cast<std::size_t>(sig)];
  if ((before.sa_flags & SA_SIGINFO) == 0 && before.sa_handler == SIG_IGN) {
    before.sa_handler = SIG_DFL;
  }
  sigaction(sig, &before, nullptr);
  raise(sig);  // delivered once this handler returns (a fault simply happens again)
}

bool AtDefault(const struct sigaction& action) {
  return (action.sa_flags & SA_SIGINFO) == 0 && action.sa_handler == SIG_DFL;
}

// The signals the terminal is given back on, where their disposition allows.
std::vector<int> EndingSignals() {
  std::vector<int> signals(kEndingSignals.begin(), kEndingSignals.end());
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) signals.push_back(sig);
  return signals;
}

// A std::exit (or a return from main) with the terminal still taken gives it back.
void GiveBackAtExit() {
  if (slot.at_exit != nullptr) slot.at_exit(slot.owner);
}

void Keep(std::string_view reset, std::size_t which) {
  auto& buffer = slot.reset[which];
  slot.reset_length[which] = std::min(reset.size(), buffer.size());
  std::memcpy(buffer.data(), reset.data(), slot.reset_length[which]);
}

}  // namespace

EmergencyGiveBack::~EmergencyGiveBack() {
  Restore();
}

void EmergencyGiveBack::Prepare(int fd, const struct termios& shell, std::string_view reset,
                                std::string_view reset_with_shape, void (*gives_back)(void*),
                                void* owner) {
  slot.fd = fd;
  slot.shell = shell;
  Keep(reset, 0);
  Keep(reset_with_shape, 1);
  slot.shape_changed = 0;
  slot.owner = owner;
  slot.at_exit = gives_back;
  static std::once_flag at_exit;
  std::call_once(at_exit, [] { std::atexit(GiveBackAtExit); });
}

void EmergencyGiveBack::Arm(bool armed) {
  slot.armed = armed ? 1 : 0;
}

void EmergencyGiveBack::ShapeChanged(bool changed) {
  slot.shape_changed = changed ? 1 : 0;
}

void EmergencyGiveBack::CatchEndingSignals() {
  struct sigaction sa {};
  sa.sa_handler = OnEndingSignal;
  sigfillset(&sa.sa_mask);
  sa.sa_flags = SA_ONSTACK;
  auto install = [&](int sig) {
    if (sigaction(sig, &sa, &slot.before[static_cast<std::size_t>(sig)]) == 0) {
      caught_.push_back(sig);
    }
  };
  for (const int sig : kFatalSignals) install(sig);
  // Each is caught at once and put back where it was not at its default: one call for each in
  // the usual case, not a look and then the catch. They are held off meanwhile, so that none
  // meets the handler in the moment it stands where it should not.
  const std::vector<int> ending = EndingSignals();
  sigset_t held, mask;
  sigemptyset(&held);
  for (const int sig : ending) sigaddset(&held, sig);
  sigprocmask(SIG_BLOCK, &held, &mask);
  for (const int sig : ending) {
    const auto& before = slot.before[static_cast<std::size_t>(sig)];
    const std::size_t count = caught_.size();
    install(sig);
    if (caught_.size() > count && !AtDefault(before)) {
      sigaction(sig, &before, nullptr);
      caught_.pop_back();
    }
  }
  sigprocmask(SIG_SETMASK, &mask, nullptr);
}

void EmergencyGiveBack::Restore() {
  slot.at_exit = nullptr;
  slot.owner = nullptr;
  for (const int sig : caught_) {
    sigaction(sig, &slot.before[static_cast<std::size_t>(sig)], nullptr);
  }
  caught_.clear();
}

}  // namespace bv::console
