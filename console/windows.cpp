// SPDX-License-Identifier: MIT
// Rectangles copied to memory and back, the pop-up window stack, and the hardware cursor.
#include <algorithm>

#include "console/cell_blocks.h"
#include "console/console.h"

namespace bv::console {

std::vector<Cell> Console::SaveRect(int x1, int y1, int x2, int y2) const {
  std::vector<Cell> cells;
  if (x2 < x1 || y2 < y1) return cells;
  cells.reserve(static_cast<std::size_t>(x2 - x1 + 1) * static_cast<std::size_t>(y2 - y1 + 1));
  for (int row = y1; row <= y2; ++row) {
    for (int col = x1; col <= x2; ++col) cells.push_back(CellAt(col, row));
  }
  return cells;
}

void Console::RestoreRect(int x1, int y1, int x2, int y2, const std::vector<Cell>& cells) {
  std::size_t i = 0;
  for (int row = y1; row <= y2; ++row) {
    for (int col = x1; col <= x2 && i < cells.size(); ++col, ++i) {
      if (Cell* cell = MutableCell(col, row)) *cell = cells[i];
    }
  }
  dirty_ = true;
}

std::uint8_t Console::ReadScreenChar(int col, int row) const {
  return CellAt(col, row).ch;
}

void Console::FillRect(int x1, int y1, int x2, int y2, int fg, int bg, char ch) {
  const int width = x2 - x1 + 1;
  if (width >= 1 && width <= kColumns) {  // characters and attribute in one pass
    const Cell cell{static_cast<std::uint8_t>(ch), MakeAttr(fg, bg)};
    if (x1 == 1 && width == kColumns) {  // whole rows, one after the other: one block
      const int top = std::max(y1, 1), bottom = std::min(y2, rows_);
      if (top <= bottom) {
        FillCells(cells_.data() + Index(1, top),
                  static_cast<std::size_t>(bottom - top + 1) * kColumns, cell);
      }
      dirty_ = true;
      return;
    }
    for (int row = y1; row <= y2; ++row) {
      const RunCells run = RunAt(x1, row, width);
      FillCells(run.cells, static_cast<std::size_t>(run.count), cell);
    }
    return;
  }
  PaintRect(x1, y1, x2, y2, fg, bg);
  const std::string line = Replicate(x2 - x1 + 1, ch);
  for (int row = y1; row <= y2; ++row) WriteChars(x1, row, line);
}

int Console::CursorColumn() const {
  return WhereX();
}
int Console::CursorRow() const {
  return WhereY();
}

void Console::GetCursor(int& col, int& row, std::uint8_t& start, std::uint8_t& end) const {
  col = cursor_col_;
  row = cursor_row_;
  start = cursor_.start & 0x0F;
  end = cursor_.end & 0x0F;
}

void Console::SetCursorPos(int col, int row) {
  if (col == cursor_col_ && row == cursor_row_) return;
  cursor_col_ = col;
  cursor_row_ = row;
  dirty_ = true;
}

void Console::SetCursorShape(std::uint8_t start, std::uint8_t end) {
  if (cursor_ == CursorShape{start, end}) return;
  cursor_ = CursorShape{start, end};
  dirty_ = true;
}

void Console::ShowCursor() {
  if (colour_) {
    SetCursorShape(6, 7);
  } else {
    SetCursorShape(12, 13);
  }
}

void Console::HideCursor() {
  SetCursorShape(0, 0);
}

void Console::OpenWindow(int x1, int y1, int x2, int y2, int fg, int bg, int style) {
  SavedWindow saved{x1, y1, x2, y2, SaveRect(x1, y1, x2, y2), 0, 0, {}};
  GetCursor(saved.cursor_col, saved.cursor_row, saved.cursor.start, saved.cursor.end);
  windows_.push_back(std::move(saved));
  DrawPanel(x1, y1, x2, y2, fg, bg, style);
}

void Console::CloseWindow() {
  if (windows_.empty()) return;
  const SavedWindow& w = windows_.back();
  RestoreRect(w.x1, w.y1, w.x2, w.y2, w.cells);
  SetCursorPos(w.cursor_col, w.cursor_row);
  SetCursorShape(w.cursor.start, w.cursor.end);
  windows_.pop_back();
}

}  // namespace bv::console
