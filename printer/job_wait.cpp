// SPDX-License-Identifier: MIT
#include "printer/job_wait.h"

#include <poll.h>
#include <cerrno>

namespace bv::printer {

// Retries poll() with the full timeout after each interrupting signal; no timeout becomes -1, an
// endless wait, and kStop is never the answer.
Wake PollOnly(int fd, short events, std::optional<std::chrono::milliseconds> timeout) {
  pollfd watched{fd, events, 0};
  const int wait_ms = timeout ? static_cast<int>(timeout->count()) : -1;
  int ready;
  while ((ready = ::poll(&watched, 1, wait_ms)) < 0 && errno == EINTR) {
  }
  return ready == 0 ? Wake::kTimeout : Wake::kReady;
}

}  // namespace bv::printer
