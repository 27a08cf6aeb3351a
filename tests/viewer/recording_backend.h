// SPDX-License-Identifier: MIT
// A back end that keeps what the viewer shows: it stands in front of a headless back end and
// keeps the bottom row and the cursor of every frame, so that messages which stand only for a
// while (progress, failures) can be looked at afterwards, and the whole of the first frame shown
// after a resize; and it calls a test back as each pause begins, while such a message stands on
// the screen.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "console/backend.h"
#include "console/headless.h"

namespace bv::testing {

class RecordingBackend final : public console::Backend {
 public:
  explicit RecordingBackend(console::HeadlessBackend& inner) : inner_(inner) {}

  int Rows() const override { return inner_.Rows(); }
  int Columns() const override { return inner_.Columns(); }
  bool HasColour() const override { return inner_.HasColour(); }
  void Present(const console::Frame& frame, bool settled) override {
    if (resized_) {
      after_resize = Shown{{frame.cells.begin(), frame.cells.end()},
                           frame.rows,
                           frame.cursor_col,
                           frame.cursor_row,
                           !frame.cursor.Hidden()};
      resized_ = false;
    }
    const auto last_row = frame.cells.subspan(
        static_cast<std::size_t>(frame.rows - 1) * console::kColumns, console::kColumns);
    std::string row;
    for (const console::Cell& cell : last_row) row.push_back(static_cast<char>(cell.ch));
    bottom_rows.push_back(row);
    cursors.push_back({frame.cursor_col, frame.cursor_row, !frame.cursor.Hidden()});
    inner_.Present(frame, settled);
  }
  void Scrolled(int top, int bottom, int lines) override { inner_.Scrolled(top, bottom, lines); }
  std::optional<console::InputEvent> Wait(
      std::optional<std::chrono::milliseconds> timeout) override {
    if (timeout && timeout->count() > 0 && on_sleep) on_sleep();  // a pause that a key may end
    auto event = inner_.Wait(timeout);
    if (event) Saw(*event);
    return event;
  }
  console::FdWait WaitFor(int fd, short events,
                          std::optional<std::chrono::milliseconds> timeout) override {
    console::FdWait result = inner_.WaitFor(fd, events, timeout);
    if (result.event) Saw(*result.event);
    return result;
  }
  void Sleep(std::chrono::milliseconds duration) override {
    if (on_sleep) on_sleep();
    inner_.Sleep(duration);
  }
  void Bell() override { inner_.Bell(); }
  void Release() override { inner_.Release(); }
  void Acquire() override { inner_.Acquire(); }

  struct Cursor {
    int col, row;
    bool visible;
    friend bool operator==(const Cursor&, const Cursor&) = default;
  };
  // A whole frame as it was shown.
  struct Shown {
    std::vector<console::Cell> cells;
    int rows = 0;
    int cursor_col = 0, cursor_row = 0;
    bool cursor_visible = false;

    // Row `row` as its code page 437 bytes.
    std::string Row(int row) const {
      std::string text;
      for (int col = 1; col <= console::kColumns; ++col)
        text += static_cast<char>(Cell(col, row).ch);
      return text;
    }
    console::Cell Cell(int col, int row) const {
      return cells[static_cast<std::size_t>((row - 1) * console::kColumns + col - 1)];
    }
  };

  std::vector<std::string> bottom_rows;  // code page 437 bytes, one per frame shown
  std::vector<Cursor> cursors;           // the cursor of each frame shown
  std::optional<Shown> after_resize;     // the first frame shown after the last resize
  std::function<void()> on_sleep;        // called as each pause begins

 private:
  void Saw(const console::InputEvent& event) {
    if (event.type == console::InputEvent::Type::kResize) resized_ = true;
  }

  console::HeadlessBackend& inner_;
  bool resized_ = false;  // since the last frame shown
};

}  // namespace bv::testing
