// SPDX-License-Identifier: MIT
// Four cells in one 64-bit word, for the screen writer to look at a row four cells at a time:
// each cell a 16-bit lane, its character in the low byte and its attribute in the high one.
// Where cells do not lie so in memory (a big-endian machine), kUsable is false and the callers
// go a cell at a time.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

#include "console/cell.h"

namespace bv::terminal::cell_words {

inline constexpr bool kUsable =
    std::endian::native == std::endian::little && sizeof(console::Cell) == 2;

inline constexpr std::uint64_t kChars = 0x00ff00ff00ff00ffu;
inline constexpr std::uint64_t kLaneTops = 0x8000800080008000u;

inline std::uint64_t Load(const console::Cell* cells) {
  std::uint64_t word;
  std::memcpy(&word, cells, sizeof word);
  return word;
}

// The top bit (15) of each lane of `word` that is zero, the others clear.
inline std::uint64_t ZeroLaneTops(std::uint64_t word) {
  // A lane's low fifteen bits plus 7FFFh carry into its top bit exactly when one of them is set.
  constexpr std::uint64_t kLow = ~kLaneTops;
  const std::uint64_t nonzero = ((word & kLow) + kLow) | word;
  return ~nonzero & kLaneTops;
}

// The top bit of each lane whose character lies in first..last (first at least 1, last below
// 255): two sums whose top bits tell "at least first" and "above last".
inline std::uint64_t CharsWithinTops(std::uint64_t word, std::uint8_t first, std::uint8_t last) {
  const std::uint64_t chars = word & kChars;
  const std::uint64_t at_least_first = chars + 0x0001000100010001u * (0x8000u - first);
  const std::uint64_t above_last = chars + 0x0001000100010001u * (0x8000u - last - 1u);
  return at_least_first & ~above_last & kLaneTops;
}

// The top bit of each lane whose character is a blank: a space or a NUL, which differ in bit 5
// only.
inline std::uint64_t BlankTops(std::uint64_t word) {
  return ZeroLaneTops(word & 0x00df00df00df00dfu);
}

// The four characters of the word, in order, as four bytes.
inline std::uint32_t Chars(std::uint64_t word) {
  word &= kChars;
  word = (word | (word >> 8)) & 0x0000ffff0000ffffu;
  word = (word | (word >> 16)) & 0x00000000ffffffffu;
  return static_cast<std::uint32_t>(word);
}

// The cell four times.
inline std::uint64_t Repeated(console::Cell cell) {
  std::uint16_t bits;
  std::memcpy(&bits, &cell, sizeof bits);
  return 0x0001000100010001u * bits;
}

}  // namespace bv::terminal::cell_words
