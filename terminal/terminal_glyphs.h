// SPDX-License-Identifier: MIT
// How one PC cell looks on a terminal: its attribute as terminal colours and video attributes,
// and its character where the terminal cannot show Unicode.
#pragma once

#include <cstdint>

namespace bv::terminal {

// The colours a terminal offers.
enum class Palette : std::uint8_t {
  kMonochrome,  // no colours (or NO_COLOR): the attributes of a monochrome display
  kEight,       // eight colours: bright foregrounds as bold, bright backgrounds as the plain ones
  kSixteen,     // sixteen colours and more
};

// An attribute on the terminal. Colours are the terminal's numbers (0 black, 1 red, 2 green,
// 3 yellow, 4 blue, 5 magenta, 6 cyan, 7 white, 8-15 their bright forms); -1 without colour.
struct TerminalLook {
  int fg = -1;
  int bg = -1;
  bool bold = false;
  bool blink = false;
  bool reverse = false;
  bool underline = false;
};

// The PC attribute byte on the terminal; `bright_backgrounds`: bit 7 is the high bit of the
// background rather than blinking.
TerminalLook LookOf(std::uint8_t attr, bool bright_backgrounds, Palette palette);

// The terminal's number for a PC colour 0-15 (blue and red, cyan and brown change places).
int TerminalColour(int pc_colour);

// What a code page 437 character becomes without Unicode: an ASCII look-alike, or a line
// drawing symbol (then `line_drawing` names it by the letter of the terminal's line-drawing set,
// as terminfo's acsc does: 'q' horizontal, 'x' vertical, 'l' 'k' 'm' 'j' corners...).
struct AsciiGlyph {
  char ascii = ' ';
  char line_drawing = 0;
};
AsciiGlyph AsciiGlyphOf(std::uint8_t ch);

}  // namespace bv::terminal
