// SPDX-License-Identifier: MIT
// The full-screen pick list over the book's contents entries: one, two or three columns, a
// highlight bar moved with the cursor keys, the heading banner and the prompt.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "core/context.h"

namespace bv::menu {

// Where the entries go for N entries of width W.
struct SelectionLayout {
  int columns = 1;                 // 1, 2 or 3
  std::array<int, 3> column_at{};  // screen column of each column's first character
  int top_row = 0;                 // the row just above the first row of entries
  int rows1 = 0;                   // entries in the first column
  int rows12 = 0;                  // entries in the first two columns (three columns only)
};

inline constexpr int kThreeColumnWidth = 22;  // room for an entry in three columns

// The layout for n entries of width w, as placed around row 14 whatever the screen height.
SelectionLayout ComputeLayout(int n, int w);
// Entry k after the key with scan code `scan` in a list of n entries; k itself for keys that do
// not move the bar.
int MoveEntry(const SelectionLayout& layout, int n, int k, std::uint8_t scan);
// The entry whose cells of an entry `width` wide hold the cell (col, row), 0 for none.
int EntryAt(const SelectionLayout& layout, int n, int width, int col, int row);
// Left (side 1, 20 characters) or right (side 2, 19 characters) edge of a banner row.
std::string EdgePattern(int menu_style, int side);

// Draws the list over the cleared screen and runs it. Returns true when Enter chose
// ctx.view.current_entry, false when Esc left it (the bar's entry is kept all the same). Q ends the
// program: ShutDown, then core::ProgramExit{0} is thrown. Three columns cut every entry longer
// than 22 characters in the loaded header, and the entry width stays 22 for the rest of the run. On
// a screen too short for the rows around 14, the entries move up inside the frame, and scroll with
// the bar when there is no room for all of them.
[[nodiscard]] bool RunSelectionList(core::Context& ctx, console::Colours colours,
                                    std::uint8_t highlight_attr);

}  // namespace bv::menu
