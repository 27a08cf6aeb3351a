// SPDX-License-Identifier: MIT
// Rows of a grid kept row after row moved as a scroll moves them: the console's cells, its marks
// of the rows written, and the headless back end's picture of what a terminal shows.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <iterator>

namespace bv::console {

// Rows top..bottom (counted from 1) of the grid at `grid`, `width` elements a row, moved by
// `lines` (up where it is negative). The caller has made sure that fewer than the rows of the
// window move; the rows the move frees keep what they held.
template <typename RandomIt>
void ShiftRows(RandomIt grid, std::ptrdiff_t width, int top, int bottom, int lines) {
  const int n = std::abs(lines);
  const auto row = [&](int r) { return grid + static_cast<std::ptrdiff_t>(r - 1) * width; };
  if (lines < 0) {
    std::copy(row(top + n), row(bottom + 1), row(top));
  } else {
    std::copy_backward(row(top), row(bottom + 1 - n), row(bottom + 1));
  }
}

}  // namespace bv::console
