// SPDX-License-Identifier: MIT
#include "terminal/terminal_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <iterator>
#include <stdexcept>
#include <vector>

#include "signals/held_off.h"

namespace bv::terminal {
namespace {

std::vector<int> AllButStop() {
  std::vector<int> events;
  std::remove_copy(kCaughtSignals.begin(), kCaughtSignals.end(), std::back_inserter(events),
                   SIGTSTP);
  return events;
}

constexpr int kStop[] = {SIGTSTP};

}  // namespace

// The one thing done inside the handler. The registry keeps errno as it was.
void SignalPipe::Write(int sig, void* self) {
  const auto byte = static_cast<unsigned char>(sig);
  [[maybe_unused]] const ssize_t n = write(static_cast<SignalPipe*>(self)->write_.get(), &byte, 1);
}

void SignalPipe::Catch() {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) throw std::runtime_error("cannot create a pipe");
  const signals::HeldOff held;  // no handler writes to a pipe that is being replaced
  Restore();
  read_ = base::UniqueFd(fds[0]);
  write_ = base::UniqueFd(fds[1]);
  events_.emplace(signals::Stage::kEvent, AllButStop(), signals::Take::kAlways, Write, this);
  CatchStop(true);
}

void SignalPipe::Restore() {
  stop_.reset();
  events_.reset();
}

void SignalPipe::CatchStop(bool catch_it) {
  if (!events_) return;
  if (!catch_it) {
    stop_.reset();
  } else if (!stop_) {
    stop_.emplace(signals::Stage::kEvent, kStop, signals::Take::kAlways, Write, this);
  }
}

void SignalPipe::StopHere() {
  signals::StopUntilContinued();
  // The SIGCONT that woke us is part of this suspension.
  Drain();
}

int SignalPipe::Next() {
  unsigned char sig = 0;
  if (read_.get() < 0 || read(read_.get(), &sig, 1) != 1) return -1;
  return sig;
}

void SignalPipe::PutBack(int sig) {
  const auto byte = static_cast<unsigned char>(sig);
  [[maybe_unused]] const ssize_t n = write(write_.get(), &byte, 1);
}

void SignalPipe::Drain() {
  unsigned char drain[64];
  while (read_.get() >= 0 && read(read_.get(), drain, sizeof drain) > 0) {
  }
}

}  // namespace bv::terminal
