// SPDX-License-Identifier: MIT
// Rectangles copied to memory and back, and the hardware cursor.
#include <algorithm>

#include "console/cell_blocks.h"
#include "console/console.h"

namespace bv::console {

// Reads row by row, left to right, both edges included, which is the order RestoreRect expects. An
// empty rectangle gives no cells.
std::vector<Cell> Console::SaveRect(Rect rect) const {
  std::vector<Cell> cells;
  if (rect.Width() < 1 || rect.Height() < 1) return cells;
  cells.reserve(static_cast<std::size_t>(rect.Width()) * static_cast<std::size_t>(rect.Height()));
  for (int row = rect.top; row <= rect.bottom; ++row) {
    for (int col = rect.left; col <= rect.right; ++col) cells.push_back(CellAt(col, row));
  }
  return cells;
}

void Console::RestoreRect(Rect rect, const std::vector<Cell>& cells) {
  std::size_t i = 0;
  for (int row = rect.top; row <= rect.bottom; ++row) {
    // A position without a cell still uses up its saved one, so the rest stay aligned when part of
    // the rectangle lies off the grid; a short vector ends the copying early.
    for (int col = rect.left; col <= rect.right && i < cells.size(); ++col, ++i) {
      if (Cell* cell = MutableCell(col, row)) *cell = cells[i];
    }
  }
  dirty_ = true;
}

std::uint8_t Console::ReadScreenChar(int col, int row) const {
  return CellAt(col, row).ch;
}

void Console::FillRect(Rect rect, Colours colours, char ch) {
  const int width = rect.Width();
  if (width >= 1 && width <= kColumns) {  // characters and attribute in one pass
    const Cell cell{static_cast<std::uint8_t>(ch), colours.Attr()};
    if (rect.left == 1 && width == kColumns) {  // whole rows, one after the other: one block
      // The block is written straight into cells_, so the rows are clamped to 1 to rows_ first; a
      // rectangle wholly outside writes nothing.
      const int top = std::max(rect.top, 1), bottom = std::min(rect.bottom, rows_);
      if (top <= bottom) {
        FillCells(cells_.data() + Index(1, top),
                  static_cast<std::size_t>(bottom - top + 1) * kColumns, cell);
      }
      RowsChanged(top, bottom);
      return;
    }
    for (int row = rect.top; row <= rect.bottom; ++row) {
      const RunCells run = RunAt(rect.left, row, width);
      // The fill goes by the run's own count, not by width.
      FillCells(run.cells, static_cast<std::size_t>(run.count), cell);
    }
    return;
  }
  // Widths outside 1 to kColumns go in two steps: colours first, then the characters row by row.
  PaintRect(rect, colours);
  const std::string line = Replicate(width, ch);
  for (int row = rect.top; row <= rect.bottom; ++row) WriteChars(rect.left, row, line);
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
  // Only the low four bits are reported: a stored 0x2D comes back as 0x0D.
  start = cursor_.start & 0x0F;
  end = cursor_.end & 0x0F;
}

void Console::SetCursorPos(int col, int row) {
  // An unchanged position leaves dirty_ as it is.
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
  // Hiding is only a shape: the position stays, and GetCursor then reports 0 for both start and
  // end.
  SetCursorShape(0, 0);
}

}  // namespace bv::console
