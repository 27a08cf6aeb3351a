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

// `count` copies of `cell` from `first` on: eight or four cells to a store for a row's worth (the
// last store ending where the fill ends, over cells already filled), then what is filled so far
// copied after itself, doubling each time.
inline void FillCells(Cell* first, std::size_t count, Cell cell) {
  constexpr std::size_t kByStores = kColumns;
  std::uint16_t bits;
  std::memcpy(&bits, &cell, sizeof bits);
  const std::size_t start = std::min(count, kByStores);
  std::size_t filled = 0;
#if defined(__SSE2__)
  if (start >= 8) {
    const __m128i eight = _mm_set1_epi16(static_cast<short>(bits));
    for (; filled + 8 <= start; filled += 8) {
      std::memcpy(static_cast<void*>(first + filled), &eight, sizeof eight);
    }
    std::memcpy(static_cast<void*>(first + start - 8), &eight, sizeof eight);
    filled = start;
  }
#endif
  const std::uint64_t four = 0x0001000100010001u * bits;
  if (start - filled >= 4) {
    std::memcpy(static_cast<void*>(first + filled), &four, sizeof four);
    std::memcpy(static_cast<void*>(first + start - 4), &four, sizeof four);
    filled = start;
  }
  for (; filled < start; ++filled) first[filled] = cell;
  for (; filled < count; filled *= 2) {
    std::memcpy(first + filled, first, std::min(filled, count - filled) * sizeof(Cell));
  }
}

// The characters of `text` in consecutive cells from `first` on, all in `attr`: sixteen, eight
// or four at a time, the last piece ending where the text ends, over cells already written.
inline void PutText(Cell* first, std::string_view text, std::uint8_t attr) {
  const std::size_t n = text.size();
  std::size_t i = 0;
  if constexpr (std::endian::native == std::endian::little && sizeof(Cell) == 2) {
#if defined(__SSE2__)
    // Characters and attributes interleaved: sixteen in two 128-bit registers, eight in one.
    const __m128i attrs = _mm_set1_epi8(static_cast<char>(attr));
    const auto sixteen = [&](std::size_t at) {
      __m128i chars;
      std::memcpy(&chars, text.data() + at, sizeof chars);
      const __m128i low = _mm_unpacklo_epi8(chars, attrs);
      const __m128i high = _mm_unpackhi_epi8(chars, attrs);
      std::memcpy(static_cast<void*>(first + at), &low, sizeof low);
      std::memcpy(static_cast<void*>(first + at + 8), &high, sizeof high);
    };
    const auto eight = [&](std::size_t at) {
      std::uint64_t word;
      std::memcpy(&word, text.data() + at, sizeof word);
      const __m128i cells =
          _mm_unpacklo_epi8(_mm_cvtsi64_si128(static_cast<long long>(word)), attrs);
      std::memcpy(static_cast<void*>(first + at), &cells, sizeof cells);
    };
    if (n >= 16) {
      for (; i + 16 <= n; i += 16) sixteen(i);
      if (i < n) sixteen(n - 16);
      return;
    }
    if (n >= 8) {
      eight(0);
      eight(n - 8);
      return;
    }
#endif
    // Four characters spread over the even bytes of a word whose odd bytes hold the attribute:
    // the four cells at once.
    const std::uint64_t attrs_word = 0x0100010001000100u * attr;
    const auto four = [&](std::size_t at) {
      std::uint32_t chars;
      std::memcpy(&chars, text.data() + at, 4);
      std::uint64_t word = chars;
      word = (word | (word << 16)) & 0x0000ffff0000ffffu;
      word = (word | (word << 8)) & 0x00ff00ff00ff00ffu;
      word |= attrs_word;
      std::memcpy(static_cast<void*>(first + at), &word, sizeof word);
    };
    for (; i + 4 <= n; i += 4) four(i);
    if (i < n && n >= 4) {
      four(n - 4);
      return;
    }
  }
  for (; i < n; ++i) first[i] = Cell{static_cast<std::uint8_t>(text[i]), attr};
}

}  // namespace bv::console
