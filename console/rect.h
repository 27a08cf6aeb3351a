// SPDX-License-Identifier: MIT
#pragma once

namespace bv::console {

// A rectangle of screen cells: columns left to right and rows top to bottom, 1-based and
// inclusive, as the PC's screen routines took them.
struct Rect {
  int left = 1;
  int top = 1;
  int right = 1;
  int bottom = 1;

  int Width() const { return right - left + 1; }
  int Height() const { return bottom - top + 1; }
  friend bool operator==(const Rect&, const Rect&) = default;
};

}  // namespace bv::console
