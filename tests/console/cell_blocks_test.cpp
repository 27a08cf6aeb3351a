// SPDX-License-Identifier: MIT
#include "console/cell_blocks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace bv::console {
namespace {

constexpr Cell kGuard{'#', 0x5a};
constexpr std::size_t kGuards = 16;

// Cells with guards on both sides, so that a block store past either end shows.
std::vector<Cell> Guarded(std::size_t count) {
  return std::vector<Cell>(count + 2 * kGuards, kGuard);
}

void ExpectGuardsKept(const std::vector<Cell>& cells, std::size_t count) {
  for (std::size_t i = 0; i < kGuards; ++i) {
    EXPECT_EQ(cells[i], kGuard) << "before, " << i;
    EXPECT_EQ(cells[kGuards + count + i], kGuard) << "after, " << i;
  }
}

// Every length a row's pieces take, and the lengths past a row where the fill doubles.
TEST(CellBlocks, FillsExactlyTheCellsAsked) {
  for (const std::size_t count :
       {0, 1, 3, 4, 5, 7, 8, 9, 15, 16, 17, 31, 75, 79, 80, 81, 160, 161, 2000, 2001}) {
    SCOPED_TRACE(count);
    std::vector<Cell> cells = Guarded(count);
    const Cell cell{' ', 0x17};
    FillCells(cells.data() + kGuards, count, cell);
    for (std::size_t i = 0; i < count; ++i) ASSERT_EQ(cells[kGuards + i], cell) << i;
    ExpectGuardsKept(cells, count);
  }
}

TEST(CellBlocks, PutsEveryCharacterOfTheTextInItsCell) {
  std::string all;
  for (int c = 1; c < 256; ++c) all += static_cast<char>(c);
  for (std::size_t length = 0; length <= 80; ++length) {
    SCOPED_TRACE(length);
    const std::string text = all.substr(length % 7, length);
    std::vector<Cell> cells = Guarded(length);
    PutText(cells.data() + kGuards, text, 0x4e);
    for (std::size_t i = 0; i < length; ++i) {
      ASSERT_EQ(cells[kGuards + i], (Cell{static_cast<std::uint8_t>(text[i]), 0x4e})) << i;
    }
    ExpectGuardsKept(cells, length);
  }
}

}  // namespace
}  // namespace bv::console
