// SPDX-License-Identifier: MIT
// The cursor console: text attribute, text window, writing at the cursor, line insertion and
// deletion, and the key and time services, with the grid shown before every wait.
#include <algorithm>
#include <cstdlib>

#include "console/cell_blocks.h"
#include "console/console.h"
#include "console/row_shift.h"

namespace bv::console {

void Console::SetForeground(int colour) {
  // The mask keeps background bits 4 to 6 and drops bit 7, so a blinking or bright background is
  // lost: attribute 9Eh with colour 4 gives 14h.
  text_attr_ = static_cast<std::uint8_t>((text_attr_ & 0x70) | (colour & 0x0F));
}

void Console::SetWindow(int x1, int y1, int x2, int y2) {
  // A window that is inverted or reaches outside the grid is ignored whole: the old window and the
  // cursor stay as they were.
  if (x1 < 1 || x1 > x2 || x2 > kColumns || y1 < 1 || y1 > y2 || y2 > rows_) return;
  win_x1_ = x1, win_y1_ = y1, win_x2_ = x2, win_y2_ = y2;
  SetCursorPos(win_x1_, win_y1_);
}

void Console::GotoXY(int col, int row) {
  // Column 1 is the window's own first column: with win_x1_ at 10, col 3 is absolute column 12. A
  // target outside the window leaves the cursor alone.
  const int x = win_x1_ + col - 1;
  const int y = win_y1_ + row - 1;
  if (col < 1 || row < 1 || x > win_x2_ || y > win_y2_) return;
  SetCursorPos(x, y);
}

// Falls below 1 or exceeds the window's width when SetCursorPos has put the cursor outside the
// window.
int Console::WhereX() const {
  return cursor_col_ - win_x1_ + 1;
}
int Console::WhereY() const {
  return cursor_row_ - win_y1_ + 1;
}

void Console::Write(std::string_view s) {
  // A cursor placed outside the window (absolutely) writes from the nearest window cell.
  int col = std::clamp(cursor_col_, win_x1_, win_x2_);
  int row = std::clamp(cursor_row_, win_y1_, win_y2_);
  const auto line_feed = [&] {
    col = win_x1_;
    if (row < win_y2_) {
      ++row;
    } else {
      // On the window's last row the text moves up instead and row stays put.
      ScrollWindow(win_y1_, -1);
    }
  };
  for (const char c : s) {
    switch (static_cast<std::uint8_t>(c)) {
      case 0x07:
        backend_.Bell();
        break;
      case 0x08:
        // Backspace only moves left: it erases nothing and stops at the window's left edge.
        if (col > win_x1_) --col;
        break;
      case 0x0D:
        col = win_x1_;
        break;
      case 0x0A:
        line_feed();
        break;
      default:
        // Other control bytes land here too and are stored as characters. A position outside the
        // grid has no cell, but the cursor still advances.
        if (Cell* cell = MutableCell(col, row))
          *cell = Cell{static_cast<std::uint8_t>(c), text_attr_};
        // The wrap comes right after the last column is filled, not before the next character, so
        // writing the bottom right cell scrolls the window at once.
        if (++col > win_x2_) line_feed();
        break;
    }
  }
  SetCursorPos(col, row);
}

void Console::WriteLn(std::string_view s) {
  Write(s);
  Write("\r\n");
}

void Console::ClrScr() {
  // The first row is blanked and the others copied from it: a block copy where a fill goes
  // cell by cell.
  const Cell* blanked = nullptr;
  const int width = win_x2_ - win_x1_ + 1;
  for (int row = win_y1_; row <= win_y2_; ++row) {
    // The first row inside the grid is filled and becomes the source for the rest. Rows outside
    // the grid also take this branch, where BlankWindowRow leaves the cells alone.
    if (blanked == nullptr || width < 1 || row < 1 || row > rows_) {
      BlankWindowRow(row);
      if (row >= 1 && row <= rows_) blanked = cells_.data() + Index(win_x1_, row);
    } else {
      std::copy_n(blanked, static_cast<std::size_t>(width), cells_.data() + Index(win_x1_, row));
    }
  }
  RowsChanged(win_y1_, win_y2_);
  SetCursorPos(win_x1_, win_y1_);
}

void Console::InsLine() {
  // The cursor's row and those below it move down, and the cursor itself does not move.
  ScrollWindow(std::clamp(cursor_row_, win_y1_, win_y2_), +1);
}

void Console::DelLine() {
  ScrollWindow(std::clamp(cursor_row_, win_y1_, win_y2_), -1);
}

void Console::BlankWindowRow(int row) {
  if (row >= 1 && row <= rows_) {
    FillCells(cells_.data() + Index(win_x1_, row), static_cast<std::size_t>(win_x2_ - win_x1_ + 1),
              Cell{' ', text_attr_});
  }
  RowsChanged(row, row);
}

// Rows top..bottom of the window move by one: lines = -1 up (the top row is lost), +1 down
// (the bottom row is lost); the row that comes free is blanked in the text attribute. The
// window's part of each row moves as a block; a full-width window moves as one block.
void Console::ScrollWindow(int top, int lines) {
  const int bottom = std::min(win_y2_, rows_);
  // With top on the last row nothing can move, and the row is only blanked below.
  if (top < bottom) {
    const auto at = [&](int row) {
      return cells_.begin() + static_cast<std::ptrdiff_t>(Index(win_x1_, row));
    };
    const std::ptrdiff_t width = win_x2_ - win_x1_ + 1;
    if (width == kColumns) {
      if (lines < 0) {
        std::copy(at(top + 1), at(bottom) + width, at(top));
      } else {
        // Source and destination overlap one row further down, so the copy runs from the end; a
        // forward copy would overwrite rows before they were read.
        std::copy_backward(at(top), at(bottom - 1) + width, at(bottom) + width);
      }
    } else if (lines < 0) {
      for (int row = top; row < bottom; ++row) std::copy_n(at(row + 1), width, at(row));
    } else {
      // Bottom row first, for the same reason: each row is read before it is overwritten.
      for (int row = bottom; row > top; --row) std::copy_n(at(row - 1), width, at(row));
    }
  }
  // Only whole rows can be scrolled by a terminal; a narrower window is simply redrawn.
  const bool whole_rows = win_x1_ == 1 && win_x2_ == kColumns && top < bottom;
  if (whole_rows) {
    ChangedRowsMoved(top, bottom, lines);
  } else {
    RowsChanged(top, bottom);
  }
  BlankWindowRow(lines < 0 ? bottom : top);
  if (whole_rows) backend_.Scrolled(top, bottom, lines);
}

void Console::ScrollRows(int top, int bottom, int lines) {
  top = std::max(top, 1);
  bottom = std::min(bottom, rows_);
  if (top > bottom || lines == 0) return;
  const int n = std::abs(lines);
  const auto row = [&](int r) { return cells_.begin() + static_cast<std::ptrdiff_t>(Index(1, r)); };
  const auto blank = [&](int first, int last) {
    FillCells(&*row(first), static_cast<std::size_t>(last - first + 1) * kColumns,
              Cell{' ', text_attr_});
  };
  // For rows 5 to 8, a move by 4 leaves nothing to keep, while a move by 3 still keeps one row.
  if (n > bottom - top) {
    blank(top, bottom);
    RowsChanged(top, bottom);
    return;
  }
  ShiftRows(cells_.begin(), kColumns, top, bottom, lines);
  if (lines < 0) {
    // Rows 3 to 10 moved by -2 free rows 9 and 10.
    blank(bottom + 1 - n, bottom);
  } else {
    blank(top, top + n - 1);
  }
  ChangedRowsMoved(top, bottom, lines);
  backend_.Scrolled(top, bottom, lines);
}

bool Console::KeyPressed() {
  // A closed input counts as a key, so that the caller goes on to ReadKey, which throws
  // InputClosed.
  if (!pending_keys_.empty() || closed_) return true;
  if (dirty_) Present(false);
  // Events that yield no key, such as a resize, are handled and the polling goes on until a key,
  // the end of the input or an empty queue.
  while (const auto event = backend_.Wait(std::chrono::milliseconds(0))) {
    if (TakeEvent(*event) || closed_) return true;
  }
  return false;
}

bool Console::WaitFor(int fd, short events, std::optional<std::chrono::milliseconds> timeout) {
  while (pending_keys_.empty() && !closed_) {
    if (dirty_) Present(true);
    const FdWait wake = backend_.WaitFor(fd, events, timeout);
    if (wake.ready) return true;
    if (!wake.event) return false;
    // A key ends the loop through pending_keys_ and stays queued there; after a resize the loop
    // shows the redrawn grid and waits again.
    TakeEvent(*wake.event);
  }
  return false;
}

std::uint8_t Console::ReadKey() {
  // An end of the input goes before keys that are still queued.
  if (closed_) throw InputClosed{closed_by_};
  while (pending_keys_.empty()) {
    if (closed_) throw InputClosed{closed_by_};
    if (dirty_) Present(true);
    if (const auto event = backend_.Wait(std::nullopt)) TakeEvent(*event);
  }
  // One byte per call: after the 0 of an extended key, its scan code stays queued for the next
  // call.
  const std::uint8_t byte = pending_keys_.front();
  pending_keys_.pop_front();
  return byte;
}

bool Console::TakeEvent(const InputEvent& event) {
  switch (event.type) {
    case InputEvent::Type::kKey:
      if (event.extended) pending_keys_.push_back(0);
      pending_keys_.push_back(event.code);
      return true;
    case InputEvent::Type::kResize:
      HandleResize();
      return false;
    case InputEvent::Type::kClosed:
      closed_ = true;
      // For a closed event the code carries the signal number that InputClosed later reports.
      closed_by_ = event.code;
      return false;
    case InputEvent::Type::kMouse:
      return TakeMouse(event.mouse);
  }
  return false;
}

bool Console::TakeMouse(const MouseEvent& mouse) {
  if (!mouse_wanted_) return false;
  std::uint8_t code = scan::kClick;
  switch (mouse.kind) {
    case MouseEvent::Kind::kWheelUp:
      code = scan::kWheelUp;
      break;
    case MouseEvent::Kind::kWheelDown:
      code = scan::kWheelDown;
      break;
    case MouseEvent::Kind::kPress:
      // Only a press records its position; code already holds kClick.
      last_click_ = CellPos{mouse.col, mouse.row};
      break;
  }
  pending_keys_.push_back(0);
  pending_keys_.push_back(code);
  return true;
}

void Console::HandleResize() {
  // The grid is resized before DrawAgain so that the drawing code sees the new Rows(). Any
  // narrower text window is reset to the full grid.
  ResizeGrid(std::max(1, backend_.Rows()));
  win_x1_ = 1, win_y1_ = 1, win_x2_ = kColumns, win_y2_ = rows_;
  DrawAgain();
}

void Console::Delay(std::chrono::milliseconds duration) {
  if (dirty_) Present(true);
  backend_.Sleep(duration);
}

bool Console::DelayUntilKey(std::chrono::milliseconds duration) {
  using Clock = std::chrono::steady_clock;
  // The end is fixed once, so events handled on the way do not lengthen the delay.
  const Clock::time_point end = Clock::now() + duration;
  for (;;) {
    if (!pending_keys_.empty() || closed_) return true;
    if (dirty_) Present(true);
    // Rounded up: 0.4 ms left is waited as 1 ms, where truncation would give zero and end the
    // delay early.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(end - Clock::now());
    if (left <= std::chrono::milliseconds::zero()) return false;
    const auto event = backend_.Wait(left);
    if (!event) return false;
    TakeEvent(*event);
  }
}

void Console::Present(bool settled) {
  const Frame frame{cells_,       rows_, cursor_col_, cursor_row_, cursor_, bright_backgrounds_,
                    changed_rows_};
  backend_.Present(frame, settled);
  // Cleared only after the back end has had the marks, so the next frame's marks cover just what
  // is written from here on.
  std::fill(changed_rows_.begin(), changed_rows_.end(), std::uint8_t{0});
  dirty_ = false;
}

}  // namespace bv::console
