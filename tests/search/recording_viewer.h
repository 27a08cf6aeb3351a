// SPDX-License-Identifier: MIT
// A viewer that records what it shows, on the headless console over a test book, for the
// commands' screen tests: its back end keeps the bottom row of every frame it is shown, so that
// messages which stand only for a while (progress, failures) can be looked at afterwards, and
// can call a test back at each pause, while such a message stands on the screen.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/headless.h"
#include "core/context.h"
#include "tests/support/test_book.h"
#include "viewer/command_loop.h"

namespace bv::testing {

class RecordingBackend final : public console::Backend {
 public:
  RecordingBackend(int rows, bool colour) : inner(rows, colour) {}

  int Rows() const override { return inner.Rows(); }
  bool HasColour() const override { return inner.HasColour(); }
  void Present(const console::Frame& frame, bool settled) override {
    const auto last_row = frame.cells.subspan(
        static_cast<std::size_t>(frame.rows - 1) * console::kColumns, console::kColumns);
    std::string row;
    for (const console::Cell& cell : last_row) row.push_back(static_cast<char>(cell.ch));
    bottom_rows.push_back(row);
    cursors.push_back({frame.cursor_col, frame.cursor_row, !frame.cursor.Hidden()});
    inner.Present(frame, settled);
  }
  std::optional<console::InputEvent> Wait(
      std::optional<std::chrono::milliseconds> timeout) override {
    if (timeout && timeout->count() > 0 && on_sleep) on_sleep();  // a pause that a key may end
    return inner.Wait(timeout);
  }
  console::FdWait WaitFor(int fd, short events,
                          std::optional<std::chrono::milliseconds> timeout) override {
    return inner.WaitFor(fd, events, timeout);
  }
  void Sleep(std::chrono::milliseconds duration) override {
    if (on_sleep) on_sleep();
    inner.Sleep(duration);
  }
  void Bell() override { inner.Bell(); }
  void Release() override { inner.Release(); }
  void Acquire() override { inner.Acquire(); }

  struct Cursor {
    int col, row;
    bool visible;
    friend bool operator==(const Cursor&, const Cursor&) = default;
  };

  console::HeadlessBackend inner;
  std::vector<std::string> bottom_rows;  // code page 437 bytes, one per frame shown
  std::vector<Cursor> cursors;           // the cursor of each frame shown
  std::function<void()> on_sleep;        // called as each pause begins
};

struct RecordingViewer {
  explicit RecordingViewer(TestBook& book, int rows = 25, bool colour = true)
      : backend(rows, colour), con(backend), ctx(book.Image(), con) {}
  // Start-up as the program runs it; keys for a contents menu that opens must be queued first.
  void Start() { viewer::StartUp(ctx); }
  console::HeadlessBackend& Keys(std::string_view keys) { return backend.inner.Keys(keys); }
  console::HeadlessBackend& Script() { return backend.inner; }

  RecordingBackend backend;
  console::Console con;
  viewer::Context ctx;
};

// The columns of `row` whose attribute is `attr`.
inline std::vector<int> ColumnsWithAttr(const console::Console& con, int row, std::uint8_t attr) {
  std::vector<int> columns;
  for (int col = 1; col <= console::kColumns; ++col) {
    if (con.CellAt(col, row).attr == attr) columns.push_back(col);
  }
  return columns;
}

}  // namespace bv::testing
