// SPDX-License-Identifier: MIT
#include "runner/fatal_signal_unlink.h"

#include <sys/stat.h>
#include <unistd.h>

#include <utility>

#include "signals/ending_signals.h"

namespace bv::runner {

FatalSignalUnlink::FatalSignalUnlink(std::string path, dev_t device, ino_t inode)
    : path_(std::move(path)),
      device_(device),
      inode_(inode),
      handling_(signals::Stage::kRemoveFiles, signals::EndingSignals(),
                signals::Take::kUnlessIgnored, Unlink, this) {}

// Async-signal-safe: lstat and unlink only, and only a file that is still the one guarded.
void FatalSignalUnlink::Unlink(int /*sig*/, void* self) {
  auto& me = *static_cast<FatalSignalUnlink*>(self);
  if (me.armed_ == 0) return;
  me.armed_ = 0;
  struct stat st {};
  if (lstat(me.path_.c_str(), &st) == 0 && st.st_dev == me.device_ && st.st_ino == me.inode_) {
    unlink(me.path_.c_str());
  }
}

}  // namespace bv::runner
