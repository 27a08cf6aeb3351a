// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/console.h"
#include "console/headless.h"
#include "tests/support/golden.h"

namespace bv::console {
namespace {

using testing::RowText;
using Hint = HeadlessBackend::ScrollHint;

// Checks text output at the cursor: writing, wrapping, line insertion and deletion, scrolling and
// clearing, inside a window or on the whole screen. GotoXY, WhereX and WhereY count from the
// window's corner, whereas Cols and CellAt use screen positions, so the tests keep translating
// between the two. Rows that a scroll frees are blanked in the current text attribute, which is
// why tests set one that differs from the 0x02 of the fill. The backend's Scrolls list records the
// moves of whole rows that it was told about.
class CursorConsole : public ::testing::Test {
 protected:
  // Each row is filled with its own letter, so that moved rows show.
  void SetUp() override {
    // Row 1 is all a, row 2 all b, and so on to j in row 10.
    for (int row = 1; row <= 10; ++row) {
      con.FastWrite(1, row, 0x02, std::string(80, static_cast<char>('a' + row - 1)));
    }
  }
  std::string Cols(int row, int from, int to) const {
    return RowText(con, row).substr(static_cast<std::size_t>(from - 1),
                                    static_cast<std::size_t>(to - from + 1));
  }
  HeadlessBackend backend{10};
  Console con{backend};
};

TEST_F(CursorConsole, WriteMovesTheCursorAndHandlesLineEndsAndTheBell) {
  con.SetTextAttr(0x1E);
  con.GotoXY(5, 2);
  con.Write("ab\acd");
  // The b at either end is the row's old filling. The bell rings but takes no cell, so c follows b
  // directly and the cursor ends in column 9.
  EXPECT_EQ(Cols(2, 4, 9), "babcdb");
  EXPECT_EQ(con.CellAt(8, 2), (Cell{'d', 0x1E}));
  EXPECT_EQ(backend.Bells(), 1);
  EXPECT_EQ(con.WhereX(), 9);
  EXPECT_EQ(con.WhereY(), 2);

  con.Write("\r\nxy\nz");  // CR LF, then LF alone: each line end starts at column 1
  EXPECT_EQ(Cols(3, 1, 3), "xyc");
  EXPECT_EQ(Cols(4, 1, 2), "zd");
  EXPECT_EQ(con.WhereX(), 2);
  EXPECT_EQ(con.WhereY(), 4);

  con.WriteLn("q");
  EXPECT_EQ(con.WhereX(), 1);
  EXPECT_EQ(con.WhereY(), 5);
}

TEST_F(CursorConsole, WriteInAWindowWrapsAtItsEdgeAndScrollsItsRowsOnly) {
  con.SetTextAttr(0x70);
  // Five columns by three rows: columns 11 to 15 of rows 3 to 5.
  con.SetWindow(11, 3, 15, 5);
  EXPECT_EQ(con.WhereX(), 1);
  EXPECT_EQ(con.WhereY(), 1);
  con.GotoXY(4, 3);  // window-relative: (14, 5)
  con.Write("123");  // 1 and 2 fill the last row, 3 scrolls the window up
  // Columns 10 and 16 and rows 2 and 6 lie just outside the window and must keep their letters.
  EXPECT_EQ(Cols(2, 10, 16), "bbbbbbb");
  EXPECT_EQ(Cols(3, 10, 16), "cdddddc");
  // Old row 5 moved up with the 1 and 2 already in its last two columns.
  EXPECT_EQ(Cols(4, 10, 16), "deee12d");
  EXPECT_EQ(Cols(5, 10, 16), "e3    e");
  EXPECT_EQ(Cols(6, 10, 16), "fffffff");
  EXPECT_EQ(con.CellAt(12, 5), (Cell{' ', 0x70}));
  EXPECT_EQ(con.WhereX(), 2);
  EXPECT_EQ(con.WhereY(), 3);
  EXPECT_TRUE(backend.Scrolls().empty());  // a part of a row cannot be scrolled as a whole
}

TEST_F(CursorConsole, GotoXYOutsideTheWindowIsIgnored) {
  con.SetWindow(11, 3, 15, 5);
  con.GotoXY(2, 2);
  // In a window of five by three, these are one step off the left edge, the right edge and the
  // bottom.
  for (const auto& [col, row] : std::vector<std::pair<int, int>>{{0, 1}, {6, 1}, {1, 4}}) {
    con.GotoXY(col, row);
    EXPECT_EQ(con.WhereX(), 2);
    EXPECT_EQ(con.WhereY(), 2);
  }
  con.SetWindow(1, 1, 80, 11);  // taller than the screen: refused
  // A refused window leaves the old one's cursor where it was.
  EXPECT_EQ(con.WhereX(), 2);
}

TEST_F(CursorConsole, InsLineAndDelLineActInsideTheWindow) {
  con.SetTextAttr(0x4F);
  con.SetWindow(1, 3, 80, 7);
  con.GotoXY(20, 2);  // row 4
  // Within rows 3 to 7, rows 4 to 6 move down by one and row 4 is blanked; row 3, above the
  // cursor, stays.
  con.InsLine();
  EXPECT_EQ(Cols(3, 1, 80), std::string(80, 'c'));
  EXPECT_EQ(Cols(4, 1, 80), std::string(80, ' '));
  EXPECT_EQ(con.CellAt(1, 4).attr, 0x4F);
  EXPECT_EQ(Cols(5, 1, 80), std::string(80, 'd'));
  EXPECT_EQ(Cols(7, 1, 80), std::string(80, 'f'));  // g fell off the window
  EXPECT_EQ(Cols(8, 1, 80), std::string(80, 'h'));  // below the window: untouched
  // Inserting a line does not move the cursor, not even to column 1.
  EXPECT_EQ(con.WhereX(), 20);
  EXPECT_EQ(con.WhereY(), 2);

  con.GotoXY(1, 1);  // row 3
  // Takes out the c row. The blank from the insertion moves up to row 3, d to f follow, and row 7
  // is freed.
  con.DelLine();
  EXPECT_EQ(Cols(2, 1, 80), std::string(80, 'b'));
  EXPECT_EQ(Cols(3, 1, 80), std::string(80, ' '));
  EXPECT_EQ(Cols(4, 1, 80), std::string(80, 'd'));
  EXPECT_EQ(Cols(6, 1, 80), std::string(80, 'f'));
  EXPECT_EQ(Cols(7, 1, 80), std::string(80, ' '));
  EXPECT_EQ(con.CellAt(80, 7).attr, 0x4F);
  EXPECT_EQ(Cols(8, 1, 80), std::string(80, 'h'));

  // A hint holds the first row, the last row and the distance, positive for down. This window is
  // 80 columns wide, so its moves can be told as whole rows.
  EXPECT_EQ(backend.Scrolls(), (std::vector<Hint>{{4, 7, +1}, {3, 7, -1}}));
}

// Rows 2..9 (each its own letter, b to i) moved by three, either way, and as far as they reach.
TEST_F(CursorConsole, ScrollRowsMovesWholeRowsAndTellsTheBackEnd) {
  // Moving up by 3 takes e to i from rows 5 to 9 to rows 2 to 6 and blanks 7 to 9. Moving by 8,
  // the full height of the block, leaves no row to keep, so it is blanked and no hint is sent.
  struct Case {
    int lines;
    const char* rows;  // rows 1 to 10, one letter each, '_' for a blanked row
    std::vector<Hint> hints;
  } cases[] = {
      {-3, "aefghi___j", {{2, 9, -3}}},
      {+3, "a___bcdefj", {{2, 9, +3}}},
      {-8, "a________j", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines);
    // A new backend for each case, as its list of scrolls must hold that case's hint alone.
    HeadlessBackend fresh{10};
    Console console{fresh};
    for (int row = 1; row <= 10; ++row) {
      console.FastWrite(1, row, 0x02, std::string(80, static_cast<char>('a' + row - 1)));
    }
    console.SetTextAttr(0x1F);
    console.ScrollRows(2, 9, c.lines);
    for (int row = 1; row <= 10; ++row) {
      const char want = c.rows[row - 1];
      // Moved rows keep their own attribute, while freed ones take the text attribute.
      const Cell cell = want == '_' ? Cell{' ', 0x1F} : Cell{static_cast<std::uint8_t>(want), 0x02};
      EXPECT_EQ(RowText(console, row), std::string(80, static_cast<char>(cell.ch))) << row;
      EXPECT_EQ(console.CellAt(80, row).attr, cell.attr) << row;
    }
    EXPECT_EQ(fresh.Scrolls(), c.hints);
  }
}

TEST_F(CursorConsole, WriteAtTheBottomOfTheScreenScrollsTheWholeScreen) {
  con.GotoXY(80, 10);
  // Filling the last cell is enough to scroll; the console does not wait for another character.
  // The j row therefore ends up on row 9 with the mark in column 80.
  con.Write("!");
  EXPECT_EQ(Cols(1, 1, 80), std::string(80, 'b'));
  EXPECT_EQ(Cols(9, 79, 80), "j!");
  EXPECT_EQ(Cols(10, 1, 80), std::string(80, ' '));
  EXPECT_EQ(con.WhereY(), 10);
  EXPECT_EQ(backend.Scrolls(), (std::vector<Hint>{{1, 10, -1}}));
}

TEST_F(CursorConsole, ClrScrFillsTheWindowInTheTextAttribute) {
  con.SetTextAttr(0x17);
  con.SetWindow(2, 2, 3, 3);
  con.GotoXY(2, 2);
  con.ClrScr();
  EXPECT_EQ(Cols(2, 1, 4), "b  b");
  EXPECT_EQ(Cols(3, 1, 4), "c  c");
  EXPECT_EQ(con.CellAt(3, 3), (Cell{' ', 0x17}));
  EXPECT_EQ(con.WhereX(), 1);
  EXPECT_EQ(con.WhereY(), 1);
  int col = 0, row = 0;
  std::uint8_t start = 0, end = 0;
  // The same cursor seen from the screen: window position 1,1 is column 2, row 2.
  con.GetCursor(col, row, start, end);
  EXPECT_EQ(col, 2);
  EXPECT_EQ(row, 2);
}

TEST_F(CursorConsole, SetForegroundKeepsTheBackgroundAndClearsBit7) {
  // The background nibble C loses its top bit and becomes 4, so foreground 1 gives 0x41. A
  // foreground of 0x1F is cut to its low four bits, giving 0x4F.
  con.SetTextAttr(0xCE);
  con.SetForeground(1);
  EXPECT_EQ(con.TextAttr(), 0x41);
  con.SetForeground(0x1F);
  EXPECT_EQ(con.TextAttr(), 0x4F);
}

}  // namespace
}  // namespace bv::console
