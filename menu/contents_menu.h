// SPDX-License-Identifier: MIT
// The book's table of contents as a full-screen menu: the reader picks an entry and the page
// turns to its section.
#pragma once

#include <cstdint>

#include "core/context.h"

namespace bv::menu {

struct MenuColours {
  int fg = 15;
  int bg = 0;
  std::uint8_t highlight = 0x70;
  console::Colours Normal() const {
    return {static_cast<console::Colour>(fg), static_cast<console::Colour>(bg)};
  }
  friend bool operator==(const MenuColours&, const MenuColours&) = default;
};

// The menu's colours for the book's MenuStyle. On a colour screen a style above 50 is first
// reset to 1 in the loaded header; a monochrome screen keeps it and shows white on black.
MenuColours ChooseMenuColours(core::Context& ctx);

// The first line of entry k's section as the page can show it: a start beyond the book is
// taken as its last line, and an entry without a section start (more entries than sections,
// or a start of 0) as line 1.
int SectionStartLine(const core::Context& ctx, int entry);

// The full-screen contents menu (the viewer opens it only with two or more entries). Enter
// moves the page to the chosen entry's section; Esc leaves it where it was; the bar's entry is
// kept for the next opening. Q ends the program (see RunSelectionList).
void ContentsMenu(core::Context& ctx);

}  // namespace bv::menu
