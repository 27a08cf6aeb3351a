// SPDX-License-Identifier: MIT
// Removes a file when a signal ends the viewer while the file is there: a swap file holds a copy
// of the viewer's memory and must not outlive it.
#pragma once

#include <sys/types.h>

#include <csignal>
#include <string>

#include "signals/registry.h"

namespace bv::runner {

// For its lifetime, every signal whose default ends the process and that is not ignored (SIGINT
// and SIGQUIT are, while a program runs) first unlinks `path`, as long as it is still the file
// `device`/`inode`, and then goes on as the signal registry goes on (signals/registry.h): to the
// terminal given back and the handler that was there before, or to the signal's default. Guards
// may overlap, as many as the registry holds (more go unguarded).
class FatalSignalUnlink {
 public:
  FatalSignalUnlink(std::string path, dev_t device, ino_t inode);
  FatalSignalUnlink(const FatalSignalUnlink&) = delete;
  FatalSignalUnlink& operator=(const FatalSignalUnlink&) = delete;

 private:
  static void Unlink(int sig, void* self);

  // What the handler reads.
  const std::string path_;
  const dev_t device_;
  const ino_t inode_;
  volatile std::sig_atomic_t armed_ = 1;  // the file is still to be removed

  const signals::Handling handling_;  // last, so that it ends first
};

}  // namespace bv::runner
