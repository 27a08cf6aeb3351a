// SPDX-License-Identifier: MIT
#include "terminal/terminal_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <stdexcept>

namespace bv::console {
namespace {

// The write end of the pipe, the one thing the handler touches: an async-signal-safe slot
// (one SignalPipe catching at a time).
volatile std::sig_atomic_t signal_pipe = -1;

extern "C" void OnSignal(int sig) {
  const int saved_errno = errno;
  const int fd = signal_pipe;
  if (fd >= 0) {
    const auto byte = static_cast<unsigned char>(sig);
    [[maybe_unused]] const ssize_t n = write(fd, &byte, 1);
  }
  errno = saved_errno;
}

struct sigaction Caught() {
  struct sigaction sa {};
  sa.sa_handler = OnSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  return sa;
}

}  // namespace

void SignalPipe::Catch() {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) throw std::runtime_error("cannot create a pipe");
  read_ = UniqueFd(fds[0]);
  write_ = UniqueFd(fds[1]);
  signal_pipe = fds[1];
  const struct sigaction sa = Caught();
  for (std::size_t i = 0; i < kCaughtSignals.size(); ++i) {
    sigaction(kCaughtSignals[i], &sa, &before_[i]);
  }
  caught_ = true;
}

void SignalPipe::Restore() {
  if (!caught_) return;
  for (std::size_t i = 0; i < kCaughtSignals.size(); ++i) {
    sigaction(kCaughtSignals[i], &before_[i], nullptr);
  }
  signal_pipe = -1;
  caught_ = false;
}

void SignalPipe::CatchStop(bool catch_it) {
  if (!caught_) return;
  const auto i = static_cast<std::size_t>(
      std::find(kCaughtSignals.begin(), kCaughtSignals.end(), SIGTSTP) - kCaughtSignals.begin());
  const struct sigaction sa = Caught();
  sigaction(SIGTSTP, catch_it ? &sa : &before_[i], nullptr);
}

void SignalPipe::StopHere() {
  struct sigaction dfl {
  }, ours{};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  sigaction(SIGTSTP, &dfl, &ours);
  raise(SIGTSTP);  // stops here until the shell continues the program
  sigaction(SIGTSTP, &ours, nullptr);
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

}  // namespace bv::console
