// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/console.h"
#include "console/headless.h"

namespace bv::console {
namespace {

using enum Colour;

// Position and shape together, so that one comparison shows whether a window gave back the whole
// cursor.
struct CursorState {
  int col = 0, row = 0;
  CursorShape shape;
  friend bool operator==(const CursorState&, const CursorState&) = default;
};

class Windows : public ::testing::Test {
 protected:
  // Also called from within a test, to draw the page afresh between two passes of a loop.
  void SetUp() override {
    // A page that differs in every cell, so that a misplaced restore shows.
    for (int row = 1; row <= 25; ++row) {
      std::string line;
      // Characters repeat along a diagonal, but the attribute is the row number: (2,1) and (1,2)
      // both hold '$', with attributes 1 and 2.
      for (int col = 1; col <= 80; ++col) line += static_cast<char>('!' + (col + row) % 90);
      con.FastWrite(1, row, static_cast<std::uint8_t>(row), line);
    }
  }
  std::vector<Cell> Screen() const { return con.SaveRect({1, 1, 80, 25}); }
  CursorState Cursor() const {
    CursorState c;
    con.GetCursor(c.col, c.row, c.shape.start, c.shape.end);
    return c;
  }
  HeadlessBackend backend;
  // Built from backend, so it has to be declared after it.
  Console con{backend};
};

TEST_F(Windows, SaveRectCopiesRowAfterRowAndRestoreRectPutsItBack) {
  const std::vector<Cell> one = con.SaveRect({7, 3, 7, 3});
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(one[0], con.CellAt(7, 3));

  // Two columns by three rows give six cells, row by row: index 1 is (80,2) and index 2 is already
  // (79,3).
  const std::vector<Cell> block = con.SaveRect({79, 2, 80, 4});
  ASSERT_EQ(block.size(), 6u);
  EXPECT_EQ(block[1], con.CellAt(80, 2));
  EXPECT_EQ(block[2], con.CellAt(79, 3));

  const std::vector<Cell> before = Screen();
  con.ClearRect({79, 2, 80, 4}, {kLightGrey, kBlack});
  con.RestoreRect({79, 2, 80, 4}, block);
  EXPECT_EQ(Screen(), before);
}

TEST_F(Windows, SaveRectOutsideTheGridReadsBlanksAndRestoresNothingThere) {
  // Of these four cells only the first, (80,25), is on the screen; indexes 1 and 3 are both in
  // column 81.
  const std::vector<Cell> saved = con.SaveRect({80, 25, 81, 26});
  ASSERT_EQ(saved.size(), 4u);
  EXPECT_EQ(saved[1], Cell{});
  EXPECT_EQ(saved[3], Cell{});
  const std::vector<Cell> before = Screen();
  con.RestoreRect({80, 25, 81, 26}, std::vector<Cell>(4, Cell{'#', 0x4F}));
  EXPECT_EQ(con.CellAt(80, 25), (Cell{'#', 0x4F}));
  EXPECT_EQ(con.CellAt(1, 1), before[0]);  // nothing wrapped onto the top
}

TEST_F(Windows, ReadScreenCharGivesTheCharacterCode) {
  con.DrawBox({2, 2, 10, 5}, {kLightGrey, kBlack}, kFrameSingle);
  EXPECT_EQ(con.ReadScreenChar(2, 2), 0xDA);
  EXPECT_EQ(con.ReadScreenChar(81, 1), ' ');
}

TEST_F(Windows, ClosingRestoresCellsCursorPositionAndShape) {
  // The second shape, {0, 0}, is that of a hidden cursor, which closing must bring back hidden
  // although the loop shows it meanwhile.
  for (const CursorShape shape : {CursorShape{6, 7}, CursorShape{0, 0}}) {
    SCOPED_TRACE(shape.start);
    con.SetCursorPos(17, 22);
    con.SetCursorShape(shape.start, shape.end);
    const std::vector<Cell> before = Screen();
    const CursorState cursor = Cursor();

    con.OpenWindow({8, 6, 72, 20}, {kWhite, kBlue}, kFrameSingle);
    EXPECT_EQ(con.WindowDepth(), 1);
    // The frame starts one column inside the window: column 8 is a blank margin in the window's
    // colours and the corner stands at column 9.
    EXPECT_EQ(con.ReadScreenChar(9, 6), 0xDA);
    EXPECT_EQ(con.CellAt(8, 6), (Cell{' ', 0x1F}));
    EXPECT_EQ(Cursor(), cursor);  // opening leaves the cursor alone

    con.FastWrite(10, 8, 0x1E, "inside");
    // Row 1 lies above the window, whose top is row 6, so closing must leave this text alone. The
    // later comparison of the page therefore skips the first 80 cells.
    con.FastWrite(1, 1, 0x4F, "outside the window is not restored");
    const std::vector<Cell> outside = con.SaveRect({1, 1, 80, 1});
    con.SetCursorPos(40, 12);
    con.ShowCursor();
    con.CloseWindow();

    EXPECT_EQ(con.WindowDepth(), 0);
    EXPECT_EQ(con.SaveRect({1, 1, 80, 1}), outside);
    EXPECT_EQ(con.SaveRect({1, 2, 80, 25}), std::vector<Cell>(before.begin() + 80, before.end()));
    EXPECT_EQ(Cursor(), cursor);
    // The text on row 1 is still there, so the page is drawn again for the next shape.
    SetUp();
  }
}

// The windows overlap, so the second saves part of the first along with a hidden cursor at
// (30,10). Each close must bring back exactly what stood when its window opened.
TEST_F(Windows, NestedWindowsCloseInReverseOrder) {
  const std::vector<Cell> page = Screen();
  con.SetCursorPos(1, 25);
  con.OpenWindow({5, 5, 40, 15}, {kWhite, kBlue}, kFrameSingle);
  const std::vector<Cell> first = Screen();
  con.SetCursorPos(30, 10);
  con.HideCursor();
  con.OpenWindow({20, 10, 60, 20}, {kBlack, kLightGrey}, kFrameDouble);
  EXPECT_EQ(con.WindowDepth(), 2);
  EXPECT_EQ(con.ReadScreenChar(21, 10), 0xC9);

  con.CloseWindow();
  EXPECT_EQ(Screen(), first);
  EXPECT_EQ(Cursor(), (CursorState{30, 10, {0, 0}}));
  con.CloseWindow();
  EXPECT_EQ(Screen(), page);
  // No shape was set before the first window opened, so this is the one the console starts with.
  EXPECT_EQ(Cursor(), (CursorState{1, 25, {6, 7}}));
}

// An empty stack is a valid state for CloseWindow, which then moves neither cells nor cursor.
TEST_F(Windows, CloseWindowWithNoWindowChangesNothing) {
  con.SetCursorPos(3, 4);
  const std::vector<Cell> before = Screen();
  const CursorState cursor = Cursor();
  con.CloseWindow();
  EXPECT_EQ(con.WindowDepth(), 0);
  EXPECT_EQ(Screen(), before);
  EXPECT_EQ(Cursor(), cursor);
}

}  // namespace
}  // namespace bv::console
