// SPDX-License-Identifier: MIT
#include "terminal/terminal_glyphs.h"

#include <array>
#include <string_view>

#include "terminal/pen_colours.h"

namespace bv::terminal {
namespace {

// PC colour order: black, blue, green, cyan, red, magenta, brown, grey; the terminal's:
// black, red, green, yellow, blue, magenta, cyan, white.
constexpr std::array<int, 8> kTerminalOrder = {0, 4, 2, 6, 1, 5, 3, 7};

// ASCII look-alikes of the 256 characters, row by row of 32.
constexpr std::string_view kAscii =
    " oo*****oooMF***><|!PS_|^v><L-^v"
    " !\"#$%&'()*+,-./0123456789:;<=>?"
    "@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_"
    "`abcdefghijklmnopqrstuvwxyz{|}~^"
    "CueaaaaceeeiiiAAEaAooouuyOUcLYPf"
    "aiounNao?--%%!<>###|++++++|+++++"
    "++++-++++++++-+++++++++++++#####"
    "aBGpSsutFOOdenEn=+><()/~o..vn2# ";
static_assert(kAscii.size() == 256);

// Line-drawing letters of the box characters B3h-DFh (shape only: double lines look single).
constexpr std::string_view kBoxLetters =
    "xuuukkuxkjjjkmvwtqntt"
    "mlvwtqnvvwwmmllnnjl00000";
static_assert(kBoxLetters.size() == 0xdf - 0xb3 + 1);

char LineDrawingOf(std::uint8_t ch) {
  if (ch >= 0xb3 && ch <= 0xdf) return kBoxLetters[ch - 0xb3];
  switch (ch) {
    case 0xb0:
    case 0xb1:
    case 0xb2:
      return 'a';  // shades as the checker board
    case 0xfe:
      return '0';
    case 0x04:
      return '`';
    case 0x07:
    case 0xf9:
      return '~';
    case 0x10:
    case 0x1a:
      return '+';
    case 0x11:
    case 0x1b:
      return ',';
    case 0x18:
    case 0x1e:
      return '-';
    case 0x19:
    case 0x1f:
      return '.';
    case 0x9c:
      return '}';
    case 0xe3:
      return '{';
    case 0xf1:
      return 'g';
    case 0xf2:
      return 'z';
    case 0xf3:
      return 'y';
    case 0xf8:
      return 'f';
    default:
      return 0;
  }
}

}  // namespace

int TerminalColour(int pc_colour) {
  return kTerminalOrder[static_cast<std::size_t>(pc_colour & 7)] + (pc_colour & 8);
}

TerminalLook LookOf(std::uint8_t attr, bool bright_backgrounds, Palette palette) {
  const int fg = attr & 0x0f;
  const bool high = (attr & 0x80) != 0;
  const int bg = ((attr >> 4) & 0x07) | (high && bright_backgrounds ? 8 : 0);
  TerminalLook look;
  look.blink = high && !bright_backgrounds;
  switch (palette) {
    case Palette::kMonochrome:
      look.reverse = (bg & 7) == 7 || bg >= 8;
      look.bold = (fg & 8) != 0;
      look.underline = (fg & 7) == 1;
      break;
    case Palette::kEight:
      look.fg = TerminalColour(fg & 7);
      look.bold = (fg & 8) != 0;
      look.bg = TerminalColour(bg & 7);
      KeepTextVisible(look, fg, bg);
      break;
    case Palette::kSixteen:
      look.fg = TerminalColour(fg);
      look.bg = TerminalColour(bg);
      break;
  }
  return look;
}

AsciiGlyph AsciiGlyphOf(std::uint8_t ch) {
  return {kAscii[ch], LineDrawingOf(ch)};
}

}  // namespace bv::terminal
