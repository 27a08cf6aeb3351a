// SPDX-License-Identifier: MIT
// The rows a frame tells its back end it changed: every row written, and no more, with the rows
// a scroll moved counted where they went.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "console/console.h"
#include "console/headless.h"

namespace bv::console {
namespace {

// The rows (1-based) the last frame marked changed.
std::vector<int> ChangedRows(const HeadlessBackend& backend) {
  std::vector<int> rows;
  const auto& changed = backend.LastFrame().changed_rows;
  for (std::size_t r = 0; r < changed.size(); ++r) {
    // The flags are indexed from 0 and rows from 1. The list comes out in ascending order, so it
    // can be compared directly with Range.
    if (changed[r] != 0) rows.push_back(static_cast<int>(r) + 1);
  }
  return rows;
}

// Both ends are included.
std::vector<int> Range(int first, int last) {
  std::vector<int> rows;
  for (int r = first; r <= last; ++r) rows.push_back(r);
  return rows;
}

// A row that a scroll merely moved is not marked, as the backend can move it itself; the rows
// freed by the scroll are. ScrollRows(2, 24, -22) takes row 24 to row 2 and marks 3 to 24, while
// +21 takes rows 2 and 3 to 23 and 24 and marks 2 to 22.
TEST(ChangedRows, AreTheRowsWrittenSinceTheLastFrameWithScrolledOnesWhereTheyWent) {
  struct Case {
    const char* what;
    std::function<void(Console&)> change;
    std::vector<int> rows;
  } cases[] = {
      {"nothing but the cursor", [](Console& con) { con.SetCursorPos(5, 5); }, {}},
      {"a write", [](Console& con) { con.FastWrite(3, 7, 0x1F, "abc"); }, {7}},
      {"a write past column 80", [](Console& con) { con.FastWrite(79, 7, 0x1F, "abcd"); }, {7, 8}},
      {"a write at the cursor",
       [](Console& con) { con.GotoXY(1, 12), con.Write("x\r\ny"); },
       {12, 13}},
      {"whole rows filled",
       [](Console& con) {
         con.FillRect({1, 3, 80, 4}, {}, ' ');
       },
       {3, 4}},
      {"part of rows filled",
       [](Console& con) {
         // Marks are kept by row, so filling five columns marks the same rows as filling all 80.
         con.FillRect({5, 3, 9, 4}, {}, ' ');
       },
       {3, 4}},
      {"a line deleted: the freed bottom row",
       [](Console& con) { con.GotoXY(1, 10), con.DelLine(); },
       {25}},
      {"a line inserted: the freed row",
       [](Console& con) { con.GotoXY(1, 10), con.InsLine(); },
       {10}},
      {"a write, then the rows above it moved up",
       [](Console& con) {
         // The mark travels with its row: deleting row 2 moves the text from row 10 to row 9, and
         // the freed row 25 is marked as well.
         con.FastWrite(1, 10, 0x1F, "moved");
         con.GotoXY(1, 2), con.DelLine();
       },
       {9, 25}},
      {"a line deleted in a narrow window: the window's rows from it on",
       [](Console& con) {
         // Row 3 of the window is screen row 7. The window is narrower than the screen, so its
         // lines cannot move as whole rows, and rows 7 to 15 count as rewritten.
         con.SetWindow(10, 5, 40, 15);
         con.GotoXY(1, 3), con.DelLine();
       },
       Range(7, 15)},
      {"a page turned that keeps a line", [](Console& con) { con.ScrollRows(2, 24, -22); },
       Range(3, 24)},
      {"a page turned back that keeps two", [](Console& con) { con.ScrollRows(2, 24, 21); },
       Range(2, 22)},
      {"rows moved further than they reach", [](Console& con) { con.ScrollRows(2, 24, -30); },
       Range(2, 24)},
      {"a cleared window", [](Console& con) { con.SetWindow(1, 20, 80, 22), con.ClrScr(); },
       Range(20, 22)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HeadlessBackend backend(25);
    Console con(backend);
    // Rows get different letters, B to Z, so that a moved row differs from the one it replaces.
    for (int r = 1; r <= 25; ++r)
      con.FastWrite(1, r, 0x07, std::string(1, static_cast<char>('A' + r)));
    // Uses up the marks of the set-up writes; without it the second frame would report them along
    // with the change.
    con.Present();
    EXPECT_EQ(ChangedRows(backend), Range(1, 25));  // the first frame: every row
    c.change(con);
    con.Present();
    EXPECT_EQ(ChangedRows(backend), c.rows);
    EXPECT_EQ(backend.HintMisses(), 0);
  }
}

}  // namespace
}  // namespace bv::console
