// SPDX-License-Identifier: MIT
#include "tools/temporary_files.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <system_error>
#include <utility>
#include <vector>

namespace bv::tools {
namespace {

constexpr std::array kCleanupSignals = {SIGINT, SIGTERM, SIGHUP};

sigset_t CleanupSet() {
  sigset_t set;
  sigemptyset(&set);
  for (const int sig : kCleanupSignals) sigaddset(&set, sig);
  return set;
}

// The one piece of mutable static state of mkbook: a signal handler can reach nothing else.
// Made once and never freed, so that it outlives every static destructor; changed only while
// the cleanup signals are blocked.
std::vector<std::string>& Names() {
  static auto* names = new std::vector<std::string>;
  return *names;
}

// Async-signal-safe: unlink, signal and raise only, over a list nobody changes meanwhile.
extern "C" void RemoveAndEnd(int sig) {
  for (const std::string& name : Names()) ::unlink(name.c_str());
  ::signal(sig, SIG_DFL);
  ::raise(sig);  // taken once this handler returns: the process ends as the signal says
}

void InstallOnce() {
  static const bool installed = [] {
    (void)Names();  // made before any handler may run
    struct sigaction cleanup {};
    cleanup.sa_handler = RemoveAndEnd;
    cleanup.sa_mask = CleanupSet();
    for (const int sig : kCleanupSignals) {
      struct sigaction before {};
      // A signal the caller ignores (nohup, a job started in the background) stays ignored.
      if (::sigaction(sig, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) continue;
      ::sigaction(sig, &cleanup, nullptr);
    }
    ::signal(SIGXFSZ, SIG_IGN);
    return true;
  }();
  (void)installed;
}

}  // namespace

SignalsHeld::SignalsHeld() {
  const sigset_t set = CleanupSet();
  ::sigprocmask(SIG_BLOCK, &set, &before_);
}

SignalsHeld::~SignalsHeld() {
  ::sigprocmask(SIG_SETMASK, &before_, nullptr);
}

TemporaryName::TemporaryName(std::string path) : path_(std::move(path)) {
  InstallOnce();
  const SignalsHeld held;
  Names().push_back(path_);
}

TemporaryName::~TemporaryName() {
  if (path_.empty()) return;
  ::unlink(path_.c_str());
  Keep();
}

void TemporaryName::Keep() {
  const SignalsHeld held;
  std::vector<std::string>& names = Names();
  const auto at = std::find(names.begin(), names.end(), path_);
  if (at != names.end()) names.erase(at);
  path_.clear();
}

TemporaryName MakeTemporaryFile(const std::string& directory, int& fd) {
  InstallOnce();
  // From the moment the file exists until its name is held, no signal may end mkbook.
  const SignalsHeld held;
  std::string path = directory + "/.mkbook-XXXXXX";
  fd = ::mkostemp(path.data(), O_CLOEXEC);
  if (fd < 0) throw std::system_error(errno, std::generic_category());
  return TemporaryName(std::move(path));
}

}  // namespace bv::tools
