// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "console/console.h"
#include "console/headless.h"
#include "tests/support/golden.h"

namespace bv::console {
namespace {

using enum Colour;

using testing::RowText;

// Checks how attributes are packed, how direct cell writes behave at the edges of the grid, and
// where colour and monochrome screens differ. The write tests place text by 1-based column and row
// on a headless screen and read it back with RowText and CellAt, looking at neighbouring cells as
// well. The adapter tests run the same steps on a backend of either kind and compare the outcome.
TEST(MakeAttr, PacksBackgroundAboveForegroundInEightBits) {
  EXPECT_EQ(MakeAttr(15, 1), 0x1F);
  EXPECT_EQ(MakeAttr(7, 0), 0x07);
  EXPECT_EQ(MakeAttr(0, 7), 0x70);
  EXPECT_EQ(MakeAttr(14, 12), 0xCE);
  // 0x13 shifted up four bits is 0x130; with the foreground that makes 0x131, and eight bits keep
  // 0x31.
  EXPECT_EQ(MakeAttr(1, 0x13), 0x31);  // a background above 15 loses its high bits
}

TEST(CellWrites, FastWriteRunsOnPastColumn80AndDropsPastTheLastCell) {
  HeadlessBackend backend(3);
  Console con(backend);
  // Columns 78 to 80 take "abc"; "de" goes on at the start of row 2.
  con.FastWrite(78, 1, 0x1F, "abcde");
  EXPECT_EQ(RowText(con, 1).substr(77), "abc");
  EXPECT_EQ(RowText(con, 2).substr(0, 3), "de ");
  EXPECT_EQ(con.CellAt(2, 2), (Cell{'e', 0x1F}));
  EXPECT_EQ(con.CellAt(3, 2), (Cell{' ', 0x07}));

  con.FastWrite(79, 3, 0x4E, "xyz");  // the last two cells of the screen, then nothing
  EXPECT_EQ(RowText(con, 3).substr(78), "xy");
  EXPECT_EQ(con.CellAt(1, 4), (Cell{' ', 0x07}));  // outside the grid reads blank

  con.FastWrite(-1, 2, 0x70, "pqrs");  // cells before column 1 are dropped
  EXPECT_EQ(RowText(con, 2).substr(0, 2), "rs");
  // Counted as one run of cells, p and q would fall on columns 79 and 80 of row 1, so this proves
  // that they were dropped and not wrapped backwards.
  EXPECT_EQ(RowText(con, 1).substr(77), "abc");
  con.FastWrite(1, 0, 0x70, "never");
  con.FastWrite(1, 9, 0x70, "never");
  EXPECT_EQ(RowText(con, 1).substr(0, 5), std::string(5, ' '));
}

TEST(CellWrites, WriteCharsAndSetAttrsTouchOnlyTheirHalf) {
  HeadlessBackend backend;
  Console con(backend);
  con.FastWrite(10, 5, 0x1F, "abcd");
  // Column 12 is hit by both calls: it gets Y from this one and 0x4E from the next, and neither
  // disturbs the other's half.
  con.WriteChars(11, 5, "XY");
  con.SetAttrs(12, 5, 0x4E, 2);
  // A count of zero changes nothing.
  con.SetAttrs(1, 5, 0x4E, 0);
  EXPECT_EQ(RowText(con, 5).substr(9, 4), "aXYd");
  EXPECT_EQ(con.CellAt(10, 5).attr, 0x1F);
  EXPECT_EQ(con.CellAt(11, 5).attr, 0x1F);
  EXPECT_EQ(con.CellAt(12, 5).attr, 0x4E);
  EXPECT_EQ(con.CellAt(13, 5).attr, 0x4E);
  EXPECT_EQ(con.CellAt(1, 5).attr, 0x07);
}

TEST(CellWrites, WriteColouredCutsTo80Characters) {
  HeadlessBackend backend;
  Console con(backend);
  // Unlike FastWrite, the 20 characters too many do not run on into row 2.
  con.WriteColoured(1, 1, {kYellow, kBlue}, std::string(100, 'w'));
  EXPECT_EQ(RowText(con, 1), std::string(80, 'w'));
  EXPECT_EQ(con.CellAt(80, 1).attr, 0x1E);
  EXPECT_EQ(RowText(con, 2), std::string(80, ' '));
}

TEST(Adapter, ColourAndMonochromeScreensHaveTheirOwnCursor) {
  struct Case {
    bool colour;
    CursorShape normal;
  };
  // Hiding and showing the cursor must bring back the shape that belongs to the adapter, 6 to 7 or
  // 12 to 13, not one fixed shape.
  for (const Case& c : {Case{true, {6, 7}}, Case{false, {12, 13}}}) {
    SCOPED_TRACE(c.colour ? "colour" : "monochrome");
    HeadlessBackend backend(25, c.colour);
    Console con(backend);
    EXPECT_EQ(con.IsColourScreen(), c.colour);
    int col = 0, row = 0;
    CursorShape shape;
    con.GetCursor(col, row, shape.start, shape.end);
    EXPECT_EQ(shape, c.normal) << "from the start";
    con.HideCursor();
    con.ShowCursor();
    con.GetCursor(col, row, shape.start, shape.end);
    EXPECT_EQ(shape, c.normal);
  }
}

TEST(Adapter, BrightBackgroundsAndBlinkSwitchOnlyOnAColourScreen) {
  struct Case {
    bool colour;
    bool switches;
  };
  for (const Case& c : {Case{true, true}, Case{false, false}}) {
    SCOPED_TRACE(c.colour ? "colour" : "monochrome");
    HeadlessBackend backend(25, c.colour);
    Console con(backend);
    con.BrightBackgrounds();
    EXPECT_EQ(con.BrightBackgroundsOn(), c.switches);
    // The setting reaches the backend with the frame, so LastFrame can be asked only after a
    // Present.
    con.Present();
    EXPECT_EQ(backend.LastFrame().bright_backgrounds, c.switches);
    con.RestoreBlink();
    EXPECT_FALSE(con.BrightBackgroundsOn());
  }
}

}  // namespace
}  // namespace bv::console
