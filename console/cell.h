// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

namespace bv::console {

inline constexpr int kColumns = 80;

// One screen cell as the PC had it: a code page 437 character and an attribute byte.
struct Cell {
  std::uint8_t ch = ' ';
  std::uint8_t attr = 0x07;
  friend bool operator==(const Cell&, const Cell&) = default;
};

// Cursor shape as start and end scan lines; (0, 0) is the hidden cursor.
struct CursorShape {
  std::uint8_t start = 0;
  std::uint8_t end = 0;
  bool Hidden() const { return start == 0 && end == 0; }
  friend bool operator==(const CursorShape&, const CursorShape&) = default;
};

}  // namespace bv::console
