// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <string>

#include "console/console.h"
#include "console/headless.h"
#include "tests/support/golden.h"

namespace bv::console {
namespace {

using enum Colour;

using testing::RowText;

// Checks Console's drawing routines (rectangles, frames, panels, centred text) and the string
// builders behind them against a headless screen. The fixture paints the 80 by 25 grid with
// green-on-black dots, attribute 0x02, so a test can prove what a call left alone as well as what
// it wrote. Tests draw through con, then read characters back with Cols or RowText and attributes
// with CellAt; coordinates are 1-based and rectangles include both corners. Tests that loop over
// cases on the fixture's screen call SetUp again first, or the drawing of one case would show in
// the next.
class Boxes : public ::testing::Test {
 protected:
  // Fills the screen with dots so that untouched cells show.
  void SetUp() override { con.FillRect({1, 1, 80, 25}, {kGreen, kBlack}, '.'); }
  // Both columns are 1-based and included: Cols(3, 9, 15) takes 7 characters from offset 8.
  std::string Cols(int row, int from, int to) const {
    return RowText(con, row).substr(static_cast<std::size_t>(from - 1),
                                    static_cast<std::size_t>(to - from + 1));
  }
  // Must stay above con, which is built from it: members are initialised in the order they are
  // declared and destroyed in reverse.
  HeadlessBackend backend;
  Console con{backend};
};

TEST(StringBuilders, ReplicateCapsAt80AndFillStringDoesNot) {
  struct Case {
    int count;
    std::size_t replicate, fill;
  };
  // Past 80 the two part ways: a count of 81 or 255 gives one character from Replicate, not 80,
  // while FillString gives the full count. A negative count gives an empty string from both.
  for (const Case& c : {Case{0, 0, 0}, Case{1, 1, 1}, Case{80, 80, 80}, Case{81, 1, 81},
                        Case{255, 1, 255}, Case{-1, 0, 0}}) {
    SCOPED_TRACE(c.count);
    EXPECT_EQ(Replicate(c.count, 'c'), std::string(c.replicate, 'c'));
    EXPECT_EQ(FillString('c', c.count), std::string(c.fill, 'c'));
  }
}

TEST(StringBuilders, UpperCaseChangesOnlyAsciiSmallLetters) {
  // The bytes 0x81 and 0xE1 lie above ASCII and must come back unchanged, as must digits and
  // punctuation.
  EXPECT_EQ(UpperCase(std::string_view("az AZ 09 {~} \x81\xE1")), "AZ AZ 09 {~} \x81\xE1");
  EXPECT_EQ(UpperCase(std::uint8_t{'q'}), 'Q');
  EXPECT_EQ(UpperCase(std::uint8_t{0x84}), 0x84);
}

TEST_F(Boxes, ClearRectStopsAtColumn80) {
  // The right edge, 90, is past the screen. Columns 70 to 80 are cleared, which is 11 blanks, and
  // column 69 keeps its dot.
  con.ClearRect({70, 5, 90, 6}, {kLightGrey, kBlue});
  for (int row : {5, 6}) {
    EXPECT_EQ(Cols(row, 69, 80), "." + std::string(11, ' '));
    EXPECT_EQ(con.CellAt(70, row).attr, 0x17);
    EXPECT_EQ(con.CellAt(80, row).attr, 0x17);
  }
  EXPECT_EQ(Cols(7, 1, 80), std::string(80, '.'));  // nothing ran on into the next row
  EXPECT_EQ(Cols(4, 1, 80), std::string(80, '.'));
}

TEST_F(Boxes, PaintRectSetsOnlyAttributes) {
  // White on red packs to 0x4F. Columns 2 and 6 are checked as the neighbours just outside the
  // rectangle and keep 0x02.
  con.PaintRect({3, 2, 5, 3}, {kWhite, kRed});
  EXPECT_EQ(Cols(2, 1, 80), std::string(80, '.'));
  for (int row : {2, 3}) {
    EXPECT_EQ(con.CellAt(2, row).attr, 0x02);
    EXPECT_EQ(con.CellAt(3, row).attr, 0x4F);
    EXPECT_EQ(con.CellAt(5, row).attr, 0x4F);
    EXPECT_EQ(con.CellAt(6, row).attr, 0x02);
  }
  con.PaintRect({3, 5, 5, 4}, {kWhite, kRed});  // rows upside down: nothing
  EXPECT_EQ(con.CellAt(3, 4).attr, 0x02);
}

TEST_F(Boxes, DrawBoxUsesTheCharactersOfEachStyle) {
  struct Case {
    int style;
    std::string top, middle, bottom;
  };
  // Styles 1 to 4 pick line-drawing sets; other values serve as the frame character themselves, so
  // 0x2A draws asterisks and 0x12B, cut to 0x2B, draws plus signs. Style 0 still draws, but with
  // blanks: the dots under the frame disappear while those inside stay.
  const Case cases[] = {
      {0, "     ", " ... ", "     "},
      {1, "\xDA\xC4\xC4\xC4\xBF", "\xB3...\xB3", "\xC0\xC4\xC4\xC4\xD9"},
      {2, "\xC9\xCD\xCD\xCD\xBB", "\xBA...\xBA", "\xC8\xCD\xCD\xCD\xBC"},
      {3, "\xD6\xC4\xC4\xC4\xB7", "\xBA...\xBA", "\xD3\xC4\xC4\xC4\xBD"},
      {4, "\xD5\xCD\xCD\xCD\xB8", "\xB3...\xB3", "\xD4\xCD\xCD\xCD\xBE"},
      {0x2A, "*****", "*...*", "*****"},
      {0x12B, "+++++", "+...+", "+++++"},  // only the low byte counts
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    SetUp();
    con.DrawBox({10, 3, 14, 6}, {kYellow, kBlue}, c.style);
    // The box spans columns 10 to 14; reading 9 to 15 takes in one dot on either side, so a frame
    // drawn too wide would show.
    EXPECT_EQ(Cols(3, 9, 15), "." + c.top + ".");
    EXPECT_EQ(Cols(4, 9, 15), "." + c.middle + ".");
    EXPECT_EQ(Cols(5, 9, 15), "." + c.middle + ".");
    EXPECT_EQ(Cols(6, 9, 15), "." + c.bottom + ".");
    EXPECT_EQ(Cols(2, 1, 80), std::string(80, '.'));
    EXPECT_EQ(Cols(7, 1, 80), std::string(80, '.'));
    EXPECT_EQ(con.CellAt(10, 3).attr, 0x1E);
    EXPECT_EQ(con.CellAt(14, 5).attr, 0x1E);
    EXPECT_EQ(con.CellAt(12, 4).attr, 0x02);  // the inside is untouched
  }
}

TEST_F(Boxes, DrawBoxOfTwoColumnsOrTwoRows) {
  // With two columns there is no room between the corners, so the top and bottom rows hold corners
  // alone and the middle row two verticals.
  con.DrawBox({10, 3, 11, 5}, {kLightGrey, kBlack}, kFrameSingle);
  EXPECT_EQ(Cols(3, 9, 12), ".\xDA\xBF.");
  EXPECT_EQ(Cols(4, 9, 12), ".\xB3\xB3.");
  EXPECT_EQ(Cols(5, 9, 12), ".\xC0\xD9.");

  // With two rows the bottom edge follows the top directly and no row of verticals appears.
  con.DrawBox({20, 8, 24, 9}, {kLightGrey, kBlack}, kFrameDouble);
  EXPECT_EQ(Cols(7, 19, 25), ".......");
  EXPECT_EQ(Cols(8, 19, 25), ".\xC9\xCD\xCD\xCD\xBB.");
  EXPECT_EQ(Cols(9, 19, 25), ".\xC8\xCD\xCD\xCD\xBC.");
  EXPECT_EQ(Cols(10, 19, 25), ".......");

  // One column wide: the corners land on the same cell, no run of horizontals.
  con.DrawBox({30, 12, 30, 14}, {kLightGrey, kBlack}, kFrameSingle);
  // The glyph left in the shared cell is the right-hand corner, at the top and at the bottom, so a
  // change to which corner wins would fail here.
  EXPECT_EQ(Cols(12, 29, 31), ".\xBF.");
  EXPECT_EQ(Cols(13, 29, 31), ".\xB3.");
  EXPECT_EQ(Cols(14, 29, 31), ".\xD9.");
}

TEST_F(Boxes, DrawPanelClearsAndFramesOneColumnInside) {
  // The panel is 65 columns wide: a blank at 8, the frame at 9 and 71 with 61 columns between, and
  // a blank at 72. The inset is horizontal only, as the frame's top and bottom lie on the panel's
  // own first and last rows.
  con.DrawPanel({8, 6, 72, 20}, {kWhite, kBlue}, kFrameSingle);
  EXPECT_EQ(Cols(6, 7, 73), ". \xDA" + std::string(61, '\xC4') + "\xBF .");
  EXPECT_EQ(Cols(13, 7, 73), ". \xB3" + std::string(61, ' ') + "\xB3 .");
  EXPECT_EQ(Cols(20, 7, 73), ". \xC0" + std::string(61, '\xC4') + "\xD9 .");
  EXPECT_EQ(Cols(5, 1, 80), std::string(80, '.'));
  EXPECT_EQ(Cols(21, 1, 80), std::string(80, '.'));
  // The panel's colours also cover the blank margin columns 8 and 72, and stop there.
  for (int row : {6, 13, 20}) {
    EXPECT_EQ(con.CellAt(7, row).attr, 0x02);
    EXPECT_EQ(con.CellAt(8, row).attr, 0x1F);
    EXPECT_EQ(con.CellAt(40, row).attr, 0x1F);
    EXPECT_EQ(con.CellAt(72, row).attr, 0x1F);
    EXPECT_EQ(con.CellAt(73, row).attr, 0x02);
  }
}

TEST_F(Boxes, WriteCentredPutsTheOddColumnOnTheRight) {
  struct Case {
    int x1, x2;
    std::string s;
    int from;
  };
  // Ten characters in 80 columns leave 70 spare, 35 on the left, so the text starts at 36. Eleven
  // leave 69: 34 go left, 35 right, and it starts at 35. Text wider than its field starts at x1
  // and runs over the right edge, as "abcdef" does from column 10. The empty string's 41 just
  // splits the row for the checks below.
  const Case cases[] = {
      {1, 80, "0123456789", 36}, {1, 80, "0123456789A", 35}, {10, 13, "abcd", 10},
      {10, 13, "abcdef", 10},    {10, 14, "ab", 11},         {1, 80, "", 41},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.s);
    SetUp();
    con.WriteCentred(c.x1, c.x2, 4, {kBlack, kLightGrey}, c.s);
    const std::string row = RowText(con, 4);
    const std::size_t at = static_cast<std::size_t>(c.from - 1);
    EXPECT_EQ(row.substr(0, at), std::string(at, '.'));
    EXPECT_EQ(row.substr(at, c.s.size()), c.s);
    EXPECT_EQ(row.substr(at + c.s.size()), std::string(80 - at - c.s.size(), '.'));
    // Empty text writes no cell, so there is no attribute to look at.
    if (!c.s.empty()) {
      EXPECT_EQ(con.CellAt(c.from, 4).attr, 0x70);
    }
  }
}

TEST(FillRect, FillsTheScreenInOneColour) {
  HeadlessBackend backend(25);
  Console con(backend);
  // 2000 characters are 80 times 25, so one write covers the whole screen. Neither its character
  // nor its attribute matches the fill that follows, so a fill that missed either half of a cell
  // would show.
  con.FastWrite(1, 1, 0x4E, std::string(2000, 'x'));
  con.FillRect({1, 1, 80, 25}, {kLightGrey, kBlack}, ' ');
  for (int row = 1; row <= 25; ++row) {
    for (int col = 1; col <= 80; ++col) ASSERT_EQ(con.CellAt(col, row), (Cell{' ', 0x07}));
  }
  // 0xB1 may be negative as a plain char; the cell must hold it as the unsigned byte.
  con.FillRect({5, 2, 6, 3}, {kBlue, kCyan}, '\xB1');
  EXPECT_EQ(con.CellAt(5, 2), (Cell{0xB1, 0x31}));
  EXPECT_EQ(con.CellAt(6, 3), (Cell{0xB1, 0x31}));
  EXPECT_EQ(con.CellAt(7, 3), (Cell{' ', 0x07}));
}

}  // namespace
}  // namespace bv::console
