// SPDX-License-Identifier: MIT
// Four cells in one 64-bit word, for the screen writer to look at a row four cells at a time:
// each cell a 16-bit lane, its character in the low byte and its attribute in the high one.
// Where cells do not lie so in memory (a big-endian machine), kUsable is false and the callers
// go a cell at a time.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// Sixteen cells at a time where the processor has 128-bit registers (every x86-64 does).
#if defined(__SSE2__)
inline constexpr bool kSixteenUsable = kUsable;

// Which of the eight cells from `cells` on are `cell`, two bits each (the low ones first).
inline unsigned SameOfEight(const console::Cell* cells, std::uint64_t cell_repeated) {
  __m128i eight;
  std::memcpy(&eight, cells, sizeof eight);
  const auto wanted = static_cast<long long>(cell_repeated);
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi16(eight, _mm_set1_epi64x(wanted))));
}

// Whether the sixteen cells are printable ASCII in `attr` with no two spaces side by side (nor a
// space first when `space_before`); if so their characters go to `chars` and `space_before`
// tells whether the last is a space.
inline bool PlainSixteen(const console::Cell* cells, std::uint8_t attr, bool& space_before,
                         char* chars) {
  __m128i first, second;
  std::memcpy(&first, cells, sizeof first);
  std::memcpy(&second, cells + 8, sizeof second);
  const __m128i low = _mm_set1_epi16(0x00ff);
  const __m128i text = _mm_packus_epi16(_mm_and_si128(first, low), _mm_and_si128(second, low));
  const __m128i attrs = _mm_packus_epi16(_mm_srli_epi16(first, 8), _mm_srli_epi16(second, 8));
  // 20h-7Eh: less 20h, at most 5Eh.
  const __m128i top = _mm_set1_epi8(0x5e);
  const __m128i printable =
      _mm_cmpeq_epi8(_mm_max_epu8(_mm_sub_epi8(text, _mm_set1_epi8(0x20)), top), top);
  const __m128i good =
      _mm_and_si128(printable, _mm_cmpeq_epi8(attrs, _mm_set1_epi8(static_cast<char>(attr))));
  if (_mm_movemask_epi8(good) != 0xffff) return false;
  const auto spaces =
      static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(text, _mm_set1_epi8(' '))));
  if ((spaces & (spaces >> 1)) != 0 || (space_before && (spaces & 1) != 0)) return false;
  space_before = (spaces >> 15) != 0;
  std::memcpy(chars, &text, sizeof text);
  return true;
}

// The blanks among the sixteen cells when all are in `attr`, else -1.
inline int BlanksOfSixteen(const console::Cell* cells, std::uint8_t attr) {
  __m128i first, second;
  std::memcpy(&first, cells, sizeof first);
  std::memcpy(&second, cells + 8, sizeof second);
  const __m128i attrs = _mm_packus_epi16(_mm_srli_epi16(first, 8), _mm_srli_epi16(second, 8));
  if (_mm_movemask_epi8(_mm_cmpeq_epi8(attrs, _mm_set1_epi8(static_cast<char>(attr)))) != 0xffff) {
    return -1;
  }
  const __m128i low = _mm_set1_epi16(0x00df);  // a space and a NUL differ in bit 5 only
  const __m128i text = _mm_packus_epi16(_mm_and_si128(first, low), _mm_and_si128(second, low));
  // One for each blank, summed by the sum of absolute differences from zero (a processor
  // without its own instruction would count the bits of a mask in a library call).
  const __m128i zero = _mm_setzero_si128();
  const __m128i ones = _mm_sub_epi8(zero, _mm_cmpeq_epi8(text, zero));
  const __m128i sums = _mm_sad_epu8(ones, zero);
  return _mm_cvtsi128_si32(sums) + _mm_extract_epi16(sums, 4);
}
#else
inline constexpr bool kSixteenUsable = false;
inline unsigned SameOfEight(const console::Cell*, std::uint64_t) {
  return 0;
}
inline bool PlainSixteen(const console::Cell*, std::uint8_t, bool&, char*) {
  return false;
}
inline int BlanksOfSixteen(const console::Cell*, std::uint8_t) {
  return -1;
}
#endif

// The first of the cells from `from` up to `to` that is not `cell`; `to` when all are.
inline int FirstOther(const console::Cell* cells, int from, int to, console::Cell cell) {
  const std::uint64_t repeated = Repeated(cell);
  if constexpr (kSixteenUsable) {
    for (; from + 8 <= to; from += 8) {
      const unsigned same = SameOfEight(cells + from, repeated);
      if (same != 0xffffu) return from + std::countr_one(same) / 2;
    }
  }
  while (from + 4 <= to && Load(cells + from) == repeated) from += 4;
  while (from < to && cells[from] == cell) ++from;
  return from;
}

// The end of the last of the cells from `from` up to `to` that is not `cell`; `from` when all
// are.
inline int EndOfOthers(const console::Cell* cells, int from, int to, console::Cell cell) {
  const std::uint64_t repeated = Repeated(cell);
  if constexpr (kSixteenUsable) {
    for (; to - 8 >= from; to -= 8) {
      const auto same = static_cast<std::uint16_t>(SameOfEight(cells + to - 8, repeated));
      if (same != 0xffffu) return to - std::countl_one(same) / 2;
    }
  }
  while (to - 4 >= from && Load(cells + to - 4) == repeated) to -= 4;
  while (to > from && cells[to - 1] == cell) --to;
  return to;
}

}  // namespace bv::terminal::cell_words
