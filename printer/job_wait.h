// SPDX-License-Identifier: MIT
// How a job waits while its destination takes nothing for now (a full pipe, a busy device, a
// spooler still at work): the waiter is handed the descriptor and answers when it is ready, when
// the timeout passed, or that the job is to stop. The viewer's waiter listens to the keyboard
// meanwhile, so that Esc and the terminating signals are heard however slow the destination.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

namespace bv::printer {

enum class Wake : std::uint8_t { kReady, kTimeout, kStop };

using JobWaiter =
    std::function<Wake(int fd, short events, std::optional<std::chrono::milliseconds> timeout)>;

// Waits in poll() on the descriptor alone: for a job nobody can stop.
Wake PollOnly(int fd, short events, std::optional<std::chrono::milliseconds> timeout);

}  // namespace bv::printer
