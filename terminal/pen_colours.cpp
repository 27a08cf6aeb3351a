// SPDX-License-Identifier: MIT
#include "terminal/pen_colours.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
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

// The eight colours (and their bright forms) as the two palettes an eight-colour terminal most
// often has show them, in the PC's order: the VGA's, which the Linux console keeps, is kVga;
// this is xterm's default, whose "brown" is a bright yellow.
constexpr std::array<Rgb, 16> kXterm = {{
    {0x00, 0x00, 0x00},
    {0x00, 0x00, 0xee},
    {0x00, 0xcd, 0x00},
    {0x00, 0xcd, 0xcd},
    {0xcd, 0x00, 0x00},
    {0xcd, 0x00, 0xcd},
    {0xcd, 0xcd, 0x00},
    {0xe5, 0xe5, 0xe5},
    {0x7f, 0x7f, 0x7f},
    {0x5c, 0x5c, 0xff},
    {0x00, 0xff, 0x00},
    {0x00, 0xff, 0xff},
    {0xff, 0x00, 0x00},
    {0xff, 0x00, 0xff},
    {0xff, 0xff, 0x00},
    {0xff, 0xff, 0xff},
}};

double Linear(std::uint8_t level) {
  const double v = level / 255.0;
  return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

double Luminance(Rgb c) {
  return 0.2126 * Linear(c.r) + 0.7152 * Linear(c.g) + 0.0722 * Linear(c.b);
}

double Contrast(Rgb a, Rgb b) {
  const double x = Luminance(a), y = Luminance(b);
  return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

// The lower contrast of the PC colour `shade` on the background `pc_bg` (its dark form, as eight
// colours have it) in the two palettes.
double PaletteContrast(int shade, int pc_bg) {
  const auto at = [](const std::array<Rgb, 16>& palette, int c) {
    return palette[static_cast<std::size_t>(c)];
  };
  return std::min(Contrast(at(kVga, shade & 15), at(kVga, pc_bg & 7)),
                  Contrast(at(kXterm, shade & 15), at(kXterm, pc_bg & 7)));
}

// The contrast asked of large text: below it a reader strains, whatever the colours' names.
constexpr double kReadable = 3.0;

// Of the PC colours first..last whose low three bits differ from `apart`'s, the nearest to
// `wanted` that reads at kReadable as `worst` measures it; where none does, the one that reads
// best.
template <class Worst>
int NearestReadable(int wanted, int first, int last, int apart, Worst worst) {
  int best = -1;
  double best_contrast = 0;
  for (int c = first; c <= last; ++c) {
    if ((c & 7) == (apart & 7)) continue;
    const double contrast = std::min(worst(c), kReadable);
    if (best < 0 || contrast > best_contrast ||
        (contrast == best_contrast && Difference(c, wanted) < Difference(best, wanted))) {
      best = c;
      best_contrast = contrast;
    }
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

double WorstContrast(int pc_fg, int pc_bg) {
  // Bright text goes as bold, which one terminal brightens and another does not.
  return std::min(PaletteContrast(pc_fg & 7, pc_bg), PaletteContrast(pc_fg, pc_bg));
}

void KeepTextVisible(TerminalLook& look, int pc_fg, int pc_bg) {
  if (pc_fg == pc_bg) return;  // meant to be unseen
  const bool folded_together = (pc_fg & 7) == (pc_bg & 7);
  if (folded_together && pc_bg >= 8) {
    // A bright background folded onto the text's own colour.
    const int bg =
        NearestReadable(pc_bg, 0, 7, pc_fg, [&](int c) { return WorstContrast(pc_fg, c); });
    look.bg = TerminalColour(bg);
    return;
  }
  // Text the PC shows readably stays readable where the terminal's shades of the two folded
  // colours leave it faint: xterm's "brown" is a bright yellow, under white text as under green.
  // Such text already shows its brightness through bold, so its replacement may as well; text
  // folded onto its background's own colour may not, for there bold is all that is left.
  const bool faint = PaletteContrast(pc_fg, pc_bg) < kReadable &&
                     Contrast(kVga[static_cast<std::size_t>(pc_fg)],
                              kVga[static_cast<std::size_t>(pc_bg)]) >= kReadable;
  if (!folded_together && !faint) return;
  const int fg =
      folded_together
          ? NearestReadable(pc_fg, 0, 15, pc_bg, [&](int c) { return WorstContrast(c, pc_bg); })
          : NearestReadable(pc_fg, 0, 15, pc_bg, [&](int c) { return PaletteContrast(c, pc_bg); });
  look.fg = TerminalColour(fg & 7);
  look.bold = (fg & 8) != 0;
}

}  // namespace bv::terminal
