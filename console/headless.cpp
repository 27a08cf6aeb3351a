// SPDX-License-Identifier: MIT
// The headless back end: a script of input events and a virtual clock.
#include "console/headless.h"

#include <algorithm>

#include <poll.h>
#include <cerrno>

namespace bv::console {

HeadlessBackend::HeadlessBackend(int rows, bool colour)
    : rows_(rows < 1 ? 1 : rows), colour_(colour) {}

HeadlessBackend& HeadlessBackend::Keys(std::string_view chars) {
  for (const char c : chars) Key(static_cast<std::uint8_t>(c));
  return *this;
}

HeadlessBackend& HeadlessBackend::Key(std::uint8_t code, bool extended) {
  script_.push_back(Step{InputEvent{InputEvent::Type::kKey, code, extended}, 0});
  return *this;
}

HeadlessBackend& HeadlessBackend::Resize(int rows) {
  script_.push_back(Step{InputEvent{InputEvent::Type::kResize, 0, false}, rows < 1 ? 1 : rows});
  return *this;
}

HeadlessBackend& HeadlessBackend::Close() {
  script_.push_back(Step{InputEvent{InputEvent::Type::kClosed, 0, false}, 0});
  return *this;
}

HeadlessBackend& HeadlessBackend::Mouse(MouseEvent::Kind kind, int col, int row) {
  InputEvent event{InputEvent::Type::kMouse, 0, false};
  event.mouse = MouseEvent{kind, col, row};
  script_.push_back(Step{event, 0});
  return *this;
}

void HeadlessBackend::Present(const Frame& frame, bool settled) {
  ++presents_;
  last_settled_ = settled;
  // Copied in one block: assign would construct the cells one by one.
  if (last_cells_.size() != frame.cells.size()) last_cells_.assign(frame.cells.size(), Cell{});
  std::copy(frame.cells.begin(), frame.cells.end(), last_cells_.begin());
  last_ = frame;
  last_.cells = last_cells_;
}

std::optional<InputEvent> HeadlessBackend::Wait(std::optional<std::chrono::milliseconds> timeout) {
  if (script_.empty()) {
    if (!timeout) return InputEvent{InputEvent::Type::kClosed, 0, false};
    now_ += *timeout;
    return std::nullopt;
  }
  const Step step = script_.front();
  script_.pop_front();
  if (step.event.type == InputEvent::Type::kResize) rows_ = step.rows;
  return step.event;
}

FdWait HeadlessBackend::WaitFor(int fd, short events,
                                std::optional<std::chrono::milliseconds> timeout) {
  pollfd watched{fd, events, 0};
  if (::poll(&watched, 1, 0) > 0) return FdWait{true, std::nullopt};
  if (!script_.empty()) return FdWait{false, Wait(std::nullopt)};
  if (timeout) {
    now_ += *timeout;
    return FdWait{};
  }
  while (::poll(&watched, 1, -1) < 0 && errno == EINTR) {
  }
  return FdWait{true, std::nullopt};
}

}  // namespace bv::console
