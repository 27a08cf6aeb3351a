// SPDX-License-Identifier: MIT
// Cells written in blocks: a screen's worth of cells is filled or written with text a few
// bytes at a time rather than one two-byte cell after another (the compiler leaves such loops
// at a cell per step).
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "console/cell.h"

namespace bv::console {

static_assert(sizeof(Cell) == 2 && offsetof(Cell, ch) == 0 && offsetof(Cell, attr) == 1);

// `count` copies of `cell` from `first` on: four cells to a word for a row's worth, then what is
// filled so far copied after itself, doubling each time.
inline void FillCells(Cell* first, std::size_t count, Cell cell) {
  constexpr std::size_t kByWords = kColumns;
  std::uint16_t bits;
  std::memcpy(&bits, &cell, sizeof bits);
  const std::uint64_t four = 0x0001000100010001u * bits;
  const std::size_t start = std::min(count, kByWords);
  std::size_t filled = 0;
  for (; filled + 4 <= start; filled += 4) {
    std::memcpy(static_cast<void*>(first + filled), &four, sizeof four);
  }
  for (; filled < start; ++filled) first[filled] = cell;
  for (; filled < count; filled *= 2) {
    std::memcpy(first + filled, first, std::min(filled, count - filled) * sizeof(Cell));
  }
}

// The characters of `text` in consecutive cells from `first` on, all in `attr`.
inline void PutText(Cell* first, std::string_view text, std::uint8_t attr) {
  std::size_t i = 0;
#if defined(__SSE2__)
  if constexpr (std::endian::native == std::endian::little) {
    // Sixteen characters and sixteen attributes interleaved in two 128-bit registers.
    const __m128i attrs = _mm_set1_epi8(static_cast<char>(attr));
    for (; i + 16 <= text.size(); i += 16) {
      __m128i chars;
      std::memcpy(&chars, text.data() + i, sizeof chars);
      const __m128i low = _mm_unpacklo_epi8(chars, attrs);
      const __m128i high = _mm_unpackhi_epi8(chars, attrs);
      std::memcpy(static_cast<void*>(first + i), &low, sizeof low);
      std::memcpy(static_cast<void*>(first + i + 8), &high, sizeof high);
    }
  }
#endif
  if constexpr (std::endian::native == std::endian::little && sizeof(Cell) == 2) {
    // Four characters spread over the even bytes of a word whose odd bytes hold the attribute:
    // the four cells at once.
    const std::uint64_t attrs = 0x0100010001000100u * attr;
    for (; i + 4 <= text.size(); i += 4) {
      std::uint32_t chars;
      std::memcpy(&chars, text.data() + i, 4);
      std::uint64_t word = chars;
      word = (word | (word << 16)) & 0x0000ffff0000ffffu;
      word = (word | (word << 8)) & 0x00ff00ff00ff00ffu;
      word |= attrs;
      std::memcpy(static_cast<void*>(first + i), &word, sizeof word);
    }
  }
  for (; i < text.size(); ++i) first[i] = Cell{static_cast<std::uint8_t>(text[i]), attr};
}

}  // namespace bv::console
