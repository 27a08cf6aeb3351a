// SPDX-License-Identifier: MIT
// Which colours a pen sends for the PC's sixteen. A terminal of sixteen colours shows its own
// sixteen, in whatever shades its theme gives them. A terminal of 256 colours gets the entries of
// its palette nearest the PC's own colours from the part (16-255) that themes leave alone, and
// one that takes colours as red, green and blue (COLORTERM) gets the PC's colours exactly: brown
// stays #AA5500, so every scheme looks as designed whatever the theme. A terminal of eight
// colours folds the bright ones onto the dark ones (bright text as bold); where that would put
// text and background on one colour, the colour that was folded becomes the nearest one that
// keeps them apart and readable, for a pen must never lose its text.
#pragma once

#include <cstdint>
#include <string>

#include "terminal/terminal_caps.h"
#include "terminal/terminal_glyphs.h"

namespace bv::terminal {

struct Rgb {
  std::uint8_t r = 0, g = 0, b = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

// A PC colour 0-15 (the PC's order: 1 blue, 4 red) as the VGA shows it.
Rgb PcRgb(int pc_colour);
// The entry of a 256-colour palette nearest to a PC colour, among 16-255.
int Nearest256(int pc_colour);

// The string that sets the foreground, or the background, to the terminal's colour `colour`
// (0-15, the terminal's order as TerminalLook has it), as this terminal is best told it.
std::string PenColourString(const TerminalCaps& caps, bool background, int colour);

// The lowest contrast (1 to 21, as the web's accessibility guidelines measure it) of text in the
// PC colour `pc_fg` on the background `pc_bg` on a terminal of eight colours, over the palettes
// such terminals commonly have and with bright text brightened by bold or not.
double WorstContrast(int pc_fg, int pc_bg);

// Keeps the text of an eight-colour look apart from its background and readable: `look` shows
// the PC colours `pc_fg` on `pc_bg` (0-15 each, the background after bright backgrounds). Where
// folding puts both on one colour, the folded one becomes the nearest colour whose contrast is
// at least 3 to 1 in every palette WorstContrast looks at.
void KeepTextVisible(TerminalLook& look, int pc_fg, int pc_bg);

}  // namespace bv::terminal
