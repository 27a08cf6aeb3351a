// SPDX-License-Identifier: MIT
// The headless back end: a script of input events and a virtual clock.
#include "console/headless.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <span>
#include <type_traits>

#include <poll.h>
#include <cerrno>

#include "console/row_shift.h"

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
  if (check_marks_) {
    CheckChangedRows(frame);
  } else {
    scrolls_seen_ = scrolls_.size();
  }
  // Copied in one block: assign would construct the cells one by one.
  if (last_cells_.size() != frame.cells.size()) last_cells_.assign(frame.cells.size(), Cell{});
  std::copy(frame.cells.begin(), frame.cells.end(), last_cells_.begin());
  last_changed_rows_.assign(frame.changed_rows.begin(), frame.changed_rows.end());
  last_ = frame;
  last_.cells = last_cells_;
  last_.changed_rows = last_changed_rows_;
}

// The last frame, moved by the scrolls since as a terminal would move it, must be the new one
// wherever the new one says a row did not change.
void HeadlessBackend::CheckChangedRows(const Frame& frame) {
  const std::span<const ScrollHint> since(
      scrolls_.begin() + static_cast<std::ptrdiff_t>(scrolls_seen_), scrolls_.end());
  scrolls_seen_ = scrolls_.size();
  if (frame.changed_rows.empty() || last_cells_.size() != frame.cells.size() ||
      frame.changed_rows.size() < static_cast<std::size_t>(frame.rows)) {
    return;
  }
  const auto row = [&](int r) {
    return last_cells_.begin() + static_cast<std::ptrdiff_t>(r - 1) * kColumns;
  };
  for (const ScrollHint& s : since) {
    if (s.top < 1 || s.bottom > frame.rows || std::abs(s.lines) > s.bottom - s.top) continue;
    ShiftRows(last_cells_.begin(), kColumns, s.top, s.bottom, s.lines);
  }
  // A row's bytes compared at once: the cells' own comparison goes a cell at a time, and the
  // check runs on every frame of every test.
  static_assert(std::has_unique_object_representations_v<Cell>);
  for (int r = 1; r <= frame.rows; ++r) {
    const Cell* wanted = frame.cells.data() + static_cast<std::ptrdiff_t>(r - 1) * kColumns;
    if (frame.changed_rows[static_cast<std::size_t>(r - 1)] == 0 &&
        std::memcmp(wanted, &*row(r), kColumns * sizeof(Cell)) != 0) {
      ++hint_misses_;
    }
  }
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
