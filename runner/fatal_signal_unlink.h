// SPDX-License-Identifier: MIT
// Removes a file when a signal ends the viewer while the file is there: a swap file holds a copy
// of the viewer's memory and must not outlive it.
#pragma once

#include <sys/types.h>

#include <string>

namespace bv::launch {

// For its lifetime, every signal whose default ends the process (SIGINT and SIGQUIT aside: the
// viewer ignores those while a program runs) first unlinks `path`, as long as it is still the
// file `device`/`inode`, and then goes on to the handler that was there before, or to its
// default. A signal that was ignored stays ignored. Guards may overlap, up to a few at a time
// (more, or an overlong path, go unguarded); the handlers go back when the last one ends.
class FatalSignalUnlink {
 public:
  FatalSignalUnlink(const std::string& path, dev_t device, ino_t inode);
  ~FatalSignalUnlink();
  FatalSignalUnlink(const FatalSignalUnlink&) = delete;
  FatalSignalUnlink& operator=(const FatalSignalUnlink&) = delete;

 private:
  int slot_ = -1;
};

}  // namespace bv::launch
