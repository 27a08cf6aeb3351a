// SPDX-License-Identifier: MIT
// A Markdown table as a frame of box-drawing run lines.
#pragma once

#include <string>
#include <vector>

namespace bv::tools::markdown {

// Wider tables get their widest columns wrapped, so that a row stays within what the viewer
// decodes of a line with the page's left edge and a sideways scroll.
inline constexpr int kMaxTableWidth = 186;

struct Table {
  std::vector<std::vector<std::string>> rows;  // code page 437 cells; the first row is the header
  std::vector<char> align;                     // per column: 'l', 'c', 'r' or 0 (left)
};

// The rows of the frame as characters (one byte a column), for run lines.
std::vector<std::string> FrameRows(const Table& table);

}  // namespace bv::tools::markdown
