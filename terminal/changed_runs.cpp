// SPDX-License-Identifier: MIT
#include "terminal/changed_runs.h"

#include <bit>
#include <cstdint>
#include <cstring>

namespace bv::terminal {
namespace {

std::uint64_t FourCells(const console::Cell* cells) {
  std::uint64_t word;
  std::memcpy(&word, cells, sizeof word);
  return word;
}

std::uint16_t CellBits(const console::Cell* cell) {
  std::uint16_t bits;
  std::memcpy(&bits, cell, sizeof bits);
  return bits;
}
// The bits of a cell's word that are all clear for a blank character.
constexpr std::uint16_t kBlankTest = std::endian::native == std::endian::little ? 0x00df : 0xdf00;

// The first column from `from` on (at most `to`) where the rows differ in any byte: the same
// cells are passed four at a time.
int FirstDifferent(const console::Cell* shown, const console::Cell* wanted, int from, int to) {
  while (from + 4 <= to && FourCells(shown + from) == FourCells(wanted + from)) from += 4;
  while (from < to && shown[from] == wanted[from]) ++from;
  return from;
}

// One past the last column before `to` (down to `from`) where the rows differ in any byte.
int EndOfDifferent(const console::Cell* shown, const console::Cell* wanted, int from, int to) {
  while (to - 4 >= from && FourCells(shown + to - 4) == FourCells(wanted + to - 4)) to -= 4;
  while (to > from && shown[to - 1] == wanted[to - 1]) --to;
  return to;
}

}  // namespace

int ChangedRuns(const console::Cell* shown, const console::Cell* wanted, int width,
                bool shown_known, const PenTable& pens, CellRun* runs) {
  if (width <= 0) return 0;
  if (!shown_known) {
    runs[0] = {0, width};
    return 1;
  }
  // The cells that are the same at either end cost a plain comparison each; only the stretch
  // between them is looked at for blanks that merely look alike.
  const int last = EndOfDifferent(shown, wanted, 0, width);
  const auto same = [&](int c) {
    // A cell's two bytes in one load: the same cell, or else two blanks (a NUL shows as a
    // space, the two differ in bit 5 only) of the same look.
    const std::uint16_t a = CellBits(shown + c), b = CellBits(wanted + c);
    if (a == b) return true;
    if (((a | b) & kBlankTest) != 0) return false;
    return pens.BlankKey(shown[c].attr) == pens.BlankKey(wanted[c].attr);
  };
  int n = 0;
  for (int c = FirstDifferent(shown, wanted, 0, last); c < last;) {
    while (c < last && same(c)) ++c;
    if (c == last) break;
    const int start = c;
    while (++c < last && !same(c)) {
    }
    runs[n++] = {start, c};
  }
  return n;
}

}  // namespace bv::terminal
