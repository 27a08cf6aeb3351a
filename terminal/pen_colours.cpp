// SPDX-License-Identifier: MIT
#include "terminal/pen_colours.h"

#include <array>
#include <charconv>
#include <cstddef>

namespace bv::terminal {
namespace {

constexpr std::array<Rgb, 16> kVga = {{
    {0x00, 0x00, 0x00},
    {0x00, 0x00, 0xaa},
    {0x00, 0xaa, 0x00},
    {0x00, 0xaa, 0xaa},
    {0xaa, 0x00, 0x00},
    {0xaa, 0x00, 0xaa},
    {0xaa, 0x55, 0x00},
    {0xaa, 0xaa, 0xaa},
    {0x55, 0x55, 0x55},
    {0x55, 0x55, 0xff},
    {0x55, 0xff, 0x55},
    {0x55, 0xff, 0xff},
    {0xff, 0x55, 0x55},
    {0xff, 0x55, 0xff},
    {0xff, 0xff, 0x55},
    {0xff, 0xff, 0xff},
}};

// Entry 16 + 36 r + 6 g + b of the 256-colour palette is the cube with these levels; 232-255 are
// the greys 8, 18, ... 238.
constexpr std::array<int, 6> kCubeLevels = {0x00, 0x5f, 0x87, 0xaf, 0xd7, 0xff};

constexpr Rgb PaletteEntry(int index) {
  if (index >= 232) {
    const auto grey = static_cast<std::uint8_t>(8 + 10 * (index - 232));
    return {grey, grey, grey};
  }
  const int i = index - 16;
  return {static_cast<std::uint8_t>(kCubeLevels[static_cast<std::size_t>(i / 36)]),
          static_cast<std::uint8_t>(kCubeLevels[static_cast<std::size_t>(i / 6 % 6)]),
          static_cast<std::uint8_t>(kCubeLevels[static_cast<std::size_t>(i % 6)])};
}

constexpr int SquaredDistance(Rgb a, Rgb b) {
  const int dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b;
  return dr * dr + dg * dg + db * db;
}

constexpr std::array<int, 16> kNearest256 = [] {
  std::array<int, 16> nearest{};
  for (std::size_t pc = 0; pc < nearest.size(); ++pc) {
    int best = 16;
    for (int index = 17; index <= 255; ++index) {
      if (SquaredDistance(PaletteEntry(index), kVga[pc]) <
          SquaredDistance(PaletteEntry(best), kVga[pc])) {
        best = index;
      }
    }
    nearest[pc] = best;
  }
  return nearest;
}();

// The VGA colours in CIELAB (D65): nearness as the eye sees it, where plain distances of red,
// green and blue find dark grey as near to blue as to grey.
struct Lab {
  double l, a, b;
};
constexpr std::array<Lab, 16> kVgaLab = {{
    {0.0, 0.0, 0.0},
    {19.6, 58.4, -79.6},
    {60.6, -63.6, 61.4},
    {63.1, -35.5, -10.4},
    {35.1, 59.1, 49.4},
    {40.3, 72.5, -44.9},
    {45.7, 30.6, 54.9},
    {69.6, 0.0, 0.0},
    {36.1, 0.0, 0.0},
    {46.5, 51.1, -84.2},
    {89.0, -74.2, 65.9},
    {92.0, -42.4, -12.7},
    {60.3, 64.2, 36.5},
    {65.7, 82.6, -52.2},
    {97.4, -19.4, 77.3},
    {100.0, 0.0, 0.0},
}};

double Difference(int pc_a, int pc_b) {
  const Lab& x = kVgaLab[static_cast<std::size_t>(pc_a)];
  const Lab& y = kVgaLab[static_cast<std::size_t>(pc_b)];
  return (x.l - y.l) * (x.l - y.l) + (x.a - y.a) * (x.a - y.a) + (x.b - y.b) * (x.b - y.b);
}

// Of the PC colours first..last, the nearest to `wanted` whose low three bits differ from
// `apart`'s.
int NearestApart(int wanted, int first, int last, int apart) {
  int best = -1;
  for (int c = first; c <= last; ++c) {
    if ((c & 7) == (apart & 7)) continue;
    if (best < 0 || Difference(c, wanted) < Difference(best, wanted)) best = c;
  }
  return best;
}

void AppendNumber(std::string& out, int n) {
  char text[8];
  const auto result = std::to_chars(text, text + sizeof text, n);
  out.append(text, result.ptr);
}

}  // namespace

Rgb PcRgb(int pc_colour) {
  return kVga[static_cast<std::size_t>(pc_colour & 15)];
}

int Nearest256(int pc_colour) {
  return kNearest256[static_cast<std::size_t>(pc_colour & 15)];
}

std::string PenColourString(const TerminalCaps& caps, bool background, int colour) {
  const std::string& format = background ? caps.setab : caps.setaf;
  const int pc = TerminalColour(colour);  // the exchange of blue and red undoes itself
  if (caps.direct_colour) {
    const Rgb rgb = PcRgb(pc);
    std::string out = background ? "\x1b[48;2;" : "\x1b[38;2;";
    AppendNumber(out, rgb.r);
    out += ';';
    AppendNumber(out, rgb.g);
    out += ';';
    AppendNumber(out, rgb.b);
    out += 'm';
    return out;
  }
  if (caps.colors >= 256 && !caps.pc_colours) return ColourString(format, Nearest256(pc), false);
  return ColourString(format, colour, caps.pc_colours);
}

void KeepTextVisible(TerminalLook& look, int pc_fg, int pc_bg) {
  if (pc_fg == pc_bg || (pc_fg & 7) != (pc_bg & 7)) return;
  if (pc_bg >= 8) {
    // A bright background folded onto the text's own colour.
    look.bg = TerminalColour(NearestApart(pc_bg, 0, 7, pc_fg));
  } else {
    // Bright text as bold over its own dark colour, which not every terminal brightens.
    const int fg = NearestApart(pc_fg, 0, 15, pc_bg);
    look.fg = TerminalColour(fg & 7);
    look.bold = (fg & 8) != 0;
  }
}

}  // namespace bv::terminal
