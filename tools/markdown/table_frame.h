// SPDX-License-Identifier: MIT
// A Markdown table as a frame of box-drawing run lines.
#pragma once

#include <string>
#include <vector>

namespace bv::tools::markdown {

// A table whose longest words cannot fit the page stays at its cells' widths, within what the
// viewer decodes of a line with the page's left edge and a sideways scroll.
inline constexpr int kMaxTableWidth = 186;

struct Table {
  // Code page 437 cells, "\n" where the author broke a line (<br>); the first row is the header.
  std::vector<std::vector<std::string>> rows;
  std::vector<char> align;  // per column: 'l', 'c', 'r' or 0 (left)
};

struct Frame {
  std::vector<std::string> rows;  // one byte a column, for run lines
  bool fits = true;               // false: wider than the page, even with every cell wrapped
};

// The frame within `width` columns where it can be: each column as wide as its widest cell,
// or, when that is too wide, the room shared out by what the cells hold and the cells wrapped,
// never narrower than a column's longest word.
Frame FrameRows(const Table& table, int width);

}  // namespace bv::tools::markdown
