// SPDX-License-Identifier: MIT
#include "menu/selection_list.h"

#include <gtest/gtest.h>

#include <string>

namespace bv::menu {
namespace {

namespace scan = console::scan;

// Checks three functions of the selection list menu against tables of expected values, with no
// screen or keyboard involved. ComputeLayout turns an entry count and width into a column
// arrangement, MoveEntry takes that layout plus a scan code to find the next entry, and
// EdgePattern builds the strings for the two sides. Only the layout passes from one function to
// another, so a wrong layout can also fail the cursor cases. The cases share no state, and their
// order does not matter.
struct LayoutCase {
  int n, w;
  int columns;
  // Screen columns count from 1: an entry of width 10 at 36 fills 36-45, leaving 35 blanks on
  // either side of 80. The whole array is compared, so slots of unused columns must be 0.
  std::array<int, 3> column_at;
  // The first entry goes on the row below top_row, so 10 with six entries gives rows 11-16. rows12
  // is the running total through column two: 35 entries split 12, 12, 11 give 12 and 24.
  int top_row, rows1, rows12;
};

TEST(ComputeLayout, PlacesTheEntriesAroundRowFourteen) {
  const LayoutCase cases[] = {
      {6, 10, 1, {36, 0, 0}, 10, 6, 6},     // rows 11-16
      {16, 10, 1, {36, 0, 0}, 7, 16, 16},   // rows 8-23
      {17, 10, 2, {16, 56, 0}, 10, 9, 17},  // 9 and 8 on rows 11-19
      {31, 9, 2, {17, 57, 0}, 7, 16, 31},  {32, 10, 2, {16, 56, 0}, 7, 16, 32},  // rows 8-23
      {33, 22, 3, {6, 30, 54}, 9, 11, 22},                                       // three of 11
      {34, 22, 3, {6, 30, 54}, 8, 12, 23},                                       // 12, 11, 11
      {35, 22, 3, {6, 30, 54}, 8, 12, 24},                                       // 12, 12, 11
      {56, 22, 3, {6, 30, 54}, 5, 19, 38},  // 19, 19, 18 on rows 6-24
      {2, 40, 1, {21, 0, 0}, 12, 2, 2},
  };
  for (const LayoutCase& c : cases) {
    const SelectionLayout layout = ComputeLayout(c.n, c.w);
    SCOPED_TRACE("N = " + std::to_string(c.n));
    EXPECT_EQ(layout.columns, c.columns);
    EXPECT_EQ(layout.column_at, c.column_at);
    EXPECT_EQ(layout.top_row, c.top_row);
    EXPECT_EQ(layout.rows1, c.rows1);
    // With one column rows12 is not checked, so the value in those table rows has no effect.
    if (c.columns > 1) {
      EXPECT_EQ(layout.rows12, c.rows12);
    }
  }
}

// Entries k and expected count from 1, down each column in turn.
struct MoveCase {
  int n;
  int k;
  std::uint8_t scan;
  int expected;
};

TEST(MoveEntry, CursorKeysWrapAsTheTableSays) {
  const MoveCase cases[] = {
      // Up and Down wrap at both ends, in every layout.
      {6, 1, scan::kUp, 6},
      {6, 6, scan::kDown, 1},
      {6, 3, scan::kUp, 2},
      {6, 3, scan::kDown, 4},
      {35, 1, scan::kUp, 35},
      {35, 35, scan::kDown, 1},
      {17, 5, scan::kHome, 1},
      {17, 5, scan::kEnd, 17},
      // One column: Left and Right do nothing; nor do PgUp, PgDn or other keys anywhere.
      {6, 3, scan::kLeft, 3},
      {6, 3, scan::kRight, 3},
      {17, 5, scan::kPgDn, 5},
      {35, 5, scan::kPgUp, 5},
      {35, 5, scan::kF1, 5},
      // Two columns (N 17: 9 and 8): both keys switch columns; row 9 has no second entry.
      {17, 9, scan::kRight, 17},
      {17, 9, scan::kLeft, 17},
      {17, 17, scan::kLeft, 8},
      {17, 17, scan::kRight, 8},
      {17, 1, scan::kRight, 10},
      {17, 10, scan::kLeft, 1},
      // Three columns, N 34: 12, 11, 11 (Rows1 12, Rows12 23).
      {34, 12, scan::kRight, 23},
      {34, 1, scan::kRight, 13},
      {34, 13, scan::kRight, 24},
      {34, 23, scan::kRight, 34},
      {34, 24, scan::kRight, 1},
      {34, 34, scan::kRight, 11},
      {34, 1, scan::kLeft, 24},
      {34, 12, scan::kLeft, 34},
      {34, 13, scan::kLeft, 1},
      {34, 24, scan::kLeft, 13},
      {34, 34, scan::kLeft, 23},
      // N 35: 12, 12, 11; column three has no twelfth row.
      {35, 12, scan::kLeft, 35},
      {35, 24, scan::kRight, 35},
      {35, 12, scan::kRight, 24},
  };
  for (const MoveCase& c : cases) {
    // The width is 10 throughout; n alone varies the layout. The scan code is widened to int
    // because a std::uint8_t would print as a character.
    EXPECT_EQ(MoveEntry(ComputeLayout(c.n, 10), c.n, c.k, c.scan), c.expected)
        << "N " << c.n << ", k " << c.k << ", scan " << int{c.scan};
  }
}

TEST(EdgePattern, TensOfTheMenuStyleChooseTheEdges) {
  // The left edge is 20 bytes (11+5+3+1) and the right 19, mirrored with one outer byte fewer.
  const std::string gradient_left = std::string(11, '\xb0') + std::string(5, '\xb1') +
                                    std::string(3, '\xb2') + std::string(1, '\xdb');
  const std::string gradient_right = std::string(1, '\xdb') + std::string(3, '\xb2') +
                                     std::string(5, '\xb1') + std::string(10, '\xb0');
  // A multiple of ten belongs to the band below it: 10 still gives the gradient, 20 matches 11,
  // and 40 matches 31.
  const struct {
    int style;
    std::string left, right;
  } cases[] = {
      {0, gradient_left, gradient_right},
      {7, gradient_left, gradient_right},
      {10, gradient_left, gradient_right},
      {11, std::string(20, '\xb0'), std::string(19, '\xb0')},
      {20, std::string(20, '\xb0'), std::string(19, '\xb0')},
      {25, std::string(20, '\xb1'), std::string(19, '\xb1')},
      {31, std::string(20, '\xb2'), std::string(19, '\xb2')},
      {40, std::string(20, '\xb2'), std::string(19, '\xb2')},
      {45, std::string(20, '\xdb'), std::string(19, '\xdb')},
      {58, std::string(20, '\xdb'), std::string(19, '\xdb')},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EdgePattern(c.style, 1), c.left) << c.style;
    EXPECT_EQ(EdgePattern(c.style, 2), c.right) << c.style;
  }
}

}  // namespace
}  // namespace bv::menu
