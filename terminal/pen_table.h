// SPDX-License-Identifier: MIT
// The terminal pens of the PC's attribute bytes, and which blanks look alike.
#pragma once

#include <array>
#include <cstdint>

#include "console/cell.h"
#include "terminal/terminal_glyphs.h"

namespace bv::terminal {

// The video attributes and colours a cell is shown with (colours -1: the terminal's default).
struct Pen {
  enum : std::uint8_t { kBold = 1, kBlink = 2, kReverse = 4, kUnderline = 8 };
  std::uint8_t video = 0;
  std::int8_t fg = -1;
  std::int8_t bg = -1;
  friend bool operator==(const Pen&, const Pen&) = default;
};

// The pens of the 256 attribute bytes, and what a blank cell in each looks like.
class PenTable {
 public:
  // `grey_on_black_is_default`: the terminal's default colours stand for grey on black (a
  // terminal with too few colour pairs for every combination shows them so).
  // `make` false: an empty table, to be replaced before use.
  PenTable(Palette palette, bool bright_backgrounds, bool grey_on_black_is_default,
           bool make = true)
      : palette_(palette),
        bright_backgrounds_(bright_backgrounds),
        grey_on_black_is_default_(grey_on_black_is_default),
        made_(make) {}
  bool Made() const { return made_; }
  const Pen& operator[](std::uint8_t attr) const {
    Fill(attr);
    return pens_[attr];
  }
  // Two blanks look the same when their keys are equal.
  std::uint16_t BlankKey(std::uint8_t attr) const {
    Fill(attr);
    return blank_keys_[attr];
  }

 private:
  // A pen is worked out the first time it is asked for: a screen shows a handful of the 256.
  void Fill(std::uint8_t attr) const {
    if (!filled_[attr]) Make(attr);
  }
  void Make(std::uint8_t attr) const;

  Palette palette_;
  bool bright_backgrounds_;
  bool grey_on_black_is_default_;
  bool made_;
  mutable std::array<Pen, 256> pens_{};
  mutable std::array<std::uint16_t, 256> blank_keys_{};
  mutable std::array<bool, 256> filled_{};
};

// A NUL shows as a space. (The two differ in bit 5 only: one test for both.)
inline bool IsBlank(std::uint8_t ch) {
  return (ch & 0xdf) == 0;
}

// Whether the terminal shows the two cells alike: the same cell, or blanks of one look.
inline bool SameLook(const PenTable& pens, console::Cell a, console::Cell b) {
  return a == b || (IsBlank(a.ch) && IsBlank(b.ch) &&
                    (a.attr == b.attr || pens.BlankKey(a.attr) == pens.BlankKey(b.attr)));
}

}  // namespace bv::terminal
