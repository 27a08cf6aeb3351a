// SPDX-License-Identifier: MIT
// The bytes each code page 437 character is sent as: UTF-8 in a UTF-8 locale, else an ASCII
// look-alike or a symbol of the terminal's line-drawing set.
#pragma once

#include <array>
#include <cstdint>

#include "terminal/terminal_caps.h"

namespace bv::terminal {

struct Glyph {
  char bytes[3] = {' ', 0, 0};  // room for the longest, so that a copy needs no length
  std::uint8_t length = 1;
  bool line_drawing = false;  // sent in the line-drawing set
};

class GlyphTable {
 public:
  GlyphTable(bool utf8, const TerminalCaps& caps);
  const Glyph& operator[](std::uint8_t ch) const { return glyphs_[ch]; }
  // Whether the character is sent as its own byte, outside the line-drawing set (ASCII text).
  bool Plain(std::uint8_t ch) const { return plain_[ch]; }
  // Whether any character goes by the line-drawing set.
  bool UsesLineDrawing() const { return uses_line_drawing_; }

 private:
  std::array<Glyph, 256> glyphs_{};
  std::array<bool, 256> plain_{};
  bool uses_line_drawing_ = false;
};

}  // namespace bv::terminal
