// SPDX-License-Identifier: MIT
// Every signal held off in the calling thread for the scope's lifetime, and then the mask as it
// was: no handler can run in the middle of what the scope changes, and a child forked inside
// it runs none of the parent's handlers before it has put its own dispositions in order.
#pragma once

#include <pthread.h>
#include <signal.h>

namespace bv::signals {

class HeldOff {
 public:
  HeldOff() {
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &before_);
  }
  ~HeldOff() { pthread_sigmask(SIG_SETMASK, &before_, nullptr); }
  HeldOff(const HeldOff&) = delete;
  HeldOff& operator=(const HeldOff&) = delete;

 private:
  sigset_t before_{};
};

}  // namespace bv::signals
