// SPDX-License-Identifier: MIT
// A key as the reader gets it: a plain code (a character, or Enter, Esc, Tab, Backspace) or the
// scan code of an extended key (cursor and function keys, Alt and Ctrl combinations, and the
// stand-ins for the mouse). The same number means different keys in the two kinds, so callers
// match on both.
#pragma once

#include <cstdint>

namespace bv::console {

struct Key {
  std::uint8_t code = 0;
  bool extended = false;

  friend constexpr bool operator==(Key, Key) = default;
};

constexpr Key Plain(std::uint8_t code) {
  return {code, false};
}
constexpr Key Extended(std::uint8_t scan_code) {
  return {scan_code, true};
}

}  // namespace bv::console
