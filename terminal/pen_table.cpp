// SPDX-License-Identifier: MIT
#include "terminal/pen_table.h"

namespace bv::terminal {

void PenTable::Make(std::uint8_t attr) const {
  const TerminalLook look = LookOf(attr, bright_backgrounds_, palette_);
  Pen pen;
  pen.fg = static_cast<std::int8_t>(look.fg);
  pen.bg = static_cast<std::int8_t>(look.bg);
  if (grey_on_black_is_default_ && pen.fg == 7 && pen.bg == 0) pen.fg = pen.bg = -1;
  pen.video = static_cast<std::uint8_t>(
      (look.bold ? Pen::kBold : 0) | (look.blink ? Pen::kBlink : 0) |
      (look.reverse ? Pen::kReverse : 0) | (look.underline ? Pen::kUnderline : 0));
  pens_[attr] = pen;
  // What shows of a blank: its background, an underline, and under reverse video the
  // foreground with its brightness and blinking.
  unsigned key = static_cast<unsigned>(pen.bg + 1);
  if (look.underline) key |= 0x40;
  if (look.reverse) {
    key |= 0x20 | (look.blink ? 0x80u : 0u) | (look.bold ? 0x1000u : 0u) |
           (static_cast<unsigned>(pen.fg + 1) << 8);
  }
  blank_keys_[attr] = static_cast<std::uint16_t>(key);
  filled_[attr] = true;
}

}  // namespace bv::terminal
