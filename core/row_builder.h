// SPDX-License-Identifier: MIT
// One screen row put together in its own cells and then written to the grid at once.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>

#include "console/cell.h"
#include "console/cell_blocks.h"
#include "console/console.h"

namespace bv::core {

class RowBuilder {
 public:
  static constexpr int kColumns = console::kColumns;

  // Writes `count` copies of ch from column col; columns outside 1..80 are dropped.
  void Fill(int col, int count, std::uint8_t ch, std::uint8_t attr) {
    const int first = std::max(col, 1);
    const int last = std::min(col + count - 1, kColumns);
    if (first > last) return;
    console::FillCells(cells_.data() + (first - 1), static_cast<std::size_t>(last - first + 1),
                       console::Cell{ch, attr});
  }
  void Write(int col, std::string_view s, std::uint8_t attr) {
    if (col < 1) {
      const auto skip = static_cast<std::size_t>(1 - col);
      if (skip >= s.size()) return;
      s.remove_prefix(skip);
      col = 1;
    }
    if (col > kColumns) return;
    const auto at = static_cast<std::size_t>(col - 1);
    console::PutText(cells_.data() + at, s.substr(0, cells_.size() - at), attr);
  }
  void Put(int col, std::uint8_t ch, std::uint8_t attr) {
    cells_[static_cast<std::size_t>(col - 1)] = console::Cell{ch, attr};
  }

  void Flush(console::Console& con, int row) const { con.WriteCells(1, row, cells_); }

 private:
  std::array<console::Cell, kColumns> cells_;
};

}  // namespace bv::core
