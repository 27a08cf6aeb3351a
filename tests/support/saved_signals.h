// SPDX-License-Identifier: MIT
// Signal dispositions in tests: a test's signals put back as they were when it ends, whatever
// it did to them, and a handler set or read in one call.
#pragma once

#include <signal.h>

#include <utility>
#include <vector>

namespace bv::testing {

class SavedSignals {
 public:
  explicit SavedSignals(std::vector<int> signals) : signals_(std::move(signals)) {
    for (const int sig : signals_) sigaction(sig, nullptr, &saved_[sig]);
  }
  ~SavedSignals() {
    for (const int sig : signals_) sigaction(sig, &saved_[sig], nullptr);
  }
  SavedSignals(const SavedSignals&) = delete;
  SavedSignals& operator=(const SavedSignals&) = delete;

 private:
  std::vector<int> signals_;
  struct sigaction saved_[NSIG] {};
};

inline void SetHandler(int sig, void (*handler)(int)) {
  struct sigaction sa {};
  sa.sa_handler = handler;
  sigemptyset(&sa.sa_mask);
  sigaction(sig, &sa, nullptr);
}

inline void (*HandlerOf(int sig))(int) {
  struct sigaction now {};
  sigaction(sig, nullptr, &now);
  return now.sa_handler;
}

}  // namespace bv::testing
