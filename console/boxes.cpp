// SPDX-License-Identifier: MIT
// Strings of copies, rectangles, frames, panels and centred text, all built on the direct
// cell writes.
#include <algorithm>
#include <array>

#include "console/console.h"

namespace bv::console {

// A count above kColumns gives one character, not a cut string: 80 gives 80 copies, 81 gives one.
// Zero or less gives an empty string.
std::string Replicate(int count, char ch) {
  if (count <= 0) return {};
  if (count > kColumns) return std::string(1, ch);
  return std::string(static_cast<std::size_t>(count), ch);
}

// Unlike Replicate it has no upper limit; a negative count gives an empty string.
std::string FillString(char ch, int count) {
  return std::string(static_cast<std::size_t>(std::max(count, 0)), ch);
}

std::string UpperCase(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(UpperCase(static_cast<std::uint8_t>(c)));
  return out;
}

namespace {

struct FrameChars {
  char top_left, top_right, bottom_left, bottom_right, horizontal, vertical;
};

FrameChars FrameFor(int style) {
  static constexpr std::array<FrameChars, 5> kStyles = {{
      {'\x20', '\x20', '\x20', '\x20', '\x20', '\x20'},
      {'\xDA', '\xBF', '\xC0', '\xD9', '\xC4', '\xB3'},
      {'\xC9', '\xBB', '\xC8', '\xBC', '\xCD', '\xBA'},
      {'\xD6', '\xB7', '\xD3', '\xBD', '\xC4', '\xBA'},
      {'\xD5', '\xB8', '\xD4', '\xBE', '\xCD', '\xB3'},
  }};
  if (style >= 0 && style < static_cast<int>(kStyles.size())) {
    return kStyles[static_cast<std::size_t>(style)];
  }
  // A style outside 0..4 is itself the character, by its low byte, for all corners and sides:
  // style 0xDB draws the whole frame in DBh.
  const char c = static_cast<char>(style & 0xFF);
  return {c, c, c, c, c, c};
}

}  // namespace

void Console::WriteCentred(int x1, int x2, int row, Colours colours, std::string_view s) {
  s = s.substr(0, kColumns);
  const int width = x2 - x1 + 1;
  const int length = static_cast<int>(s.size());
  // An odd blank goes to the right: 11 characters in columns 1..80 start at column 35, with 34
  // blanks before and 35 after. Text wider than the field starts at x1 and runs on past x2.
  const int col = length >= width ? x1 : x1 + (width - length) / 2;
  WriteColoured(col, row, colours, s);
}

// Changes attributes only; the characters already in the rectangle stay.
void Console::PaintRect(Rect rect, Colours colours) {
  const int width = rect.Width() & 0xFF;
  for (int row = rect.top; row <= rect.bottom; ++row)
    SetAttrs(rect.left, row, colours.Attr(), width);
}

void Console::ClearRect(Rect rect, Colours colours) {
  // FastWrite carries a run past column 80 into the next row, so the right edge is clamped first:
  // columns 70..90 get 11 blanks, not 21.
  const int right = std::min(rect.right, kColumns);
  const std::string blanks = Replicate(right - rect.left + 1, ' ');
  for (int row = rect.top; row <= rect.bottom; ++row)
    FastWrite(rect.left, row, colours.Attr(), blanks);
}

void Console::DrawBox(Rect rect, Colours colours, int style) {
  const FrameChars f = FrameFor(style);
  const std::uint8_t attr = colours.Attr();
  const auto [x1, y1, x2, y2] = rect;
  // The corners take a column each; a box two columns wide gets an empty string here.
  const std::string across = Replicate(x2 - x1 - 1, f.horizontal);
  FastWrite(x1, y1, attr, std::string(1, f.top_left));
  FastWrite(x1 + 1, y1, attr, across);
  FastWrite(x2, y1, attr, std::string(1, f.top_right));
  for (int row = y1 + 1; row <= y2 - 1; ++row) {
    FastWrite(x1, row, attr, std::string(1, f.vertical));
    FastWrite(x2, row, attr, std::string(1, f.vertical));
  }
  FastWrite(x1, y2, attr, std::string(1, f.bottom_left));
  FastWrite(x1 + 1, y2, attr, across);
  FastWrite(x2, y2, attr, std::string(1, f.bottom_right));
}

// The clearing must come first, or it would wipe the frame. The frame sits one column in on each
// side: a panel over columns 10..30 has its sides at 11 and 29.
void Console::DrawPanel(Rect rect, Colours colours, int style) {
  ClearRect(rect, colours);
  DrawBox({rect.left + 1, rect.top, rect.right - 1, rect.bottom}, colours, style);
}

}  // namespace bv::console
