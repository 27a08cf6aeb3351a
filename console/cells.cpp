// SPDX-License-Identifier: MIT
// The cell grid and the direct cell writes: characters and attributes straight into cells,
// never through the cursor.
#include <algorithm>
#include <cstddef>
#include <cstdlib>

#include "console/cell_blocks.h"
#include "console/console.h"
#include "console/row_shift.h"

namespace bv::console {

namespace {
constexpr Cell kBlank{};
}  // namespace

Console::Console(Backend& backend) : backend_(backend), colour_(backend.HasColour()) {
  rows_ = std::max(1, backend_.Rows());
  cells_.assign(static_cast<std::size_t>(kColumns) * rows_, Cell{});
  changed_rows_.assign(static_cast<std::size_t>(rows_), 1);
  win_y2_ = rows_;
  cursor_ = colour_ ? CursorShape{6, 7} : CursorShape{12, 13};
}

void Console::MatchTerminalHeight() {
  ResizeGrid(std::max(1, backend_.Rows()));
}

const Cell& Console::CellAt(int col, int row) const {
  if (col < 1 || col > kColumns || row < 1 || row > rows_) return kBlank;
  return cells_[Index(col, row)];
}

std::size_t Console::Index(int col, int row) {
  return static_cast<std::size_t>(row - 1) * kColumns + static_cast<std::size_t>(col - 1);
}

Cell* Console::MutableCell(int col, int row) {
  if (col < 1 || col > kColumns || row < 1 || row > rows_) return nullptr;
  changed_rows_[static_cast<std::size_t>(row - 1)] = 1;
  return &cells_[Index(col, row)];
}

void Console::RowsChanged(int first, int last) {
  dirty_ = true;
  first = std::max(first, 1);
  last = std::min(last, rows_);
  if (first > last) return;
  std::fill(changed_rows_.begin() + (first - 1), changed_rows_.begin() + last, std::uint8_t{1});
}

void Console::ChangedRowsMoved(int top, int bottom, int lines) {
  const int n = std::abs(lines);
  if (top < 1 || bottom > rows_ || n > bottom - top) {
    RowsChanged(top, bottom);
    return;
  }
  ShiftRows(changed_rows_.begin(), 1, top, bottom, lines);
  if (lines < 0) {
    RowsChanged(bottom + 1 - n, bottom);
  } else {
    RowsChanged(top, top + n - 1);
  }
}

// The cells of a run from (col, row) onwards in row-major order: past column 80 it goes on at
// column 1 of the next row; cells before column 1 or past the last cell are dropped. `first` is
// the first of the run's own `count` positions that is in the grid.
Console::RunCells Console::RunAt(int col, int row, int count) {
  if (row < 1 || row > rows_) return {};
  const long base = static_cast<long>(row - 1) * kColumns + (col - 1);
  const int first = std::max(0, 1 - col);
  const long last = std::min<long>(count, static_cast<long>(cells_.size()) - base);
  dirty_ = true;
  if (first >= last) return {};
  // Past column 80 the run goes on in the rows below (most runs stay in their row).
  const auto top = static_cast<std::size_t>(base + first) / kColumns;
  const auto end = static_cast<std::size_t>(base + last - 1) / kColumns;
  changed_rows_[top] = 1;
  for (std::size_t r = top + 1; r <= end; ++r) changed_rows_[r] = 1;
  return {cells_.data() + (base + first), first, static_cast<int>(last - first)};
}

template <typename Put>
void Console::ForEachRunCell(int col, int row, int count, Put put) {
  const RunCells run = RunAt(col, row, count);
  for (int i = 0; i < run.count; ++i) put(run.cells[i], run.first + i);
}

void Console::FastWrite(int col, int row, std::uint8_t attr, std::string_view s) {
  const RunCells run = RunAt(col, row, static_cast<int>(s.size()));
  PutText(run.cells,
          s.substr(static_cast<std::size_t>(run.first), static_cast<std::size_t>(run.count)), attr);
}

void Console::WriteCells(int col, int row, std::span<const Cell> cells) {
  const RunCells run = RunAt(col, row, static_cast<int>(cells.size()));
  std::copy_n(cells.begin() + run.first, run.count, run.cells);
}

void Console::WriteChars(int col, int row, std::string_view s) {
  ForEachRunCell(col, row, static_cast<int>(s.size()), [text = s.data()](Cell& cell, int i) {
    cell.ch = static_cast<std::uint8_t>(text[i]);
  });
}

void Console::SetAttrs(int col, int row, std::uint8_t attr, int count) {
  ForEachRunCell(col, row, count, [attr](Cell& cell, int) { cell.attr = attr; });
}

void Console::WriteColoured(int col, int row, Colours colours, std::string_view s) {
  FastWrite(col, row, colours.Attr(), s.substr(0, kColumns));
}

void Console::BrightBackgrounds() {
  if (colour_) {
    bright_backgrounds_ = true;
    dirty_ = true;
  }
}

void Console::RestoreBlink() {
  if (colour_) {
    bright_backgrounds_ = false;
    dirty_ = true;
  }
}

void Console::ResizeGrid(int rows) {
  if (rows == rows_) return;
  std::vector<Cell> cells(static_cast<std::size_t>(kColumns) * rows, Cell{});
  const std::size_t kept = static_cast<std::size_t>(kColumns) * std::min(rows, rows_);
  std::copy_n(cells_.begin(), kept, cells.begin());
  cells_ = std::move(cells);
  changed_rows_.assign(static_cast<std::size_t>(rows), 1);
  rows_ = rows;
  cursor_row_ = std::min(cursor_row_, rows_);
  MarkSavedCellsStale();
  dirty_ = true;
}

}  // namespace bv::console
