// SPDX-License-Identifier: MIT
// The title row, the key legend and the position indicator.
#include "core/bars.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "dialogue/prompt.h"
#include "tests/viewer/headless_viewer.h"

namespace bv::testing {
namespace {

using enum console::Colour;

TEST(TitleRow, OffersTheMenuFromOneEntryOn) {
  struct Case {
    int entries;
    std::string keys;
  };
  for (const Case& c :
       {Case{0, "         <I>nfo "}, Case{1, " <I>nfo, <M>enu "}, Case{2, " <I>nfo, <M>enu "}}) {
    TestBook book;
    book.Title("A title").NumberedLines(30);
    for (int i = 1; i <= c.entries; ++i) book.Section("Part " + std::to_string(i), i * 10);
    HeadlessViewer v(book);
    ASSERT_TRUE(v.StartOnPage());
    const std::string title = v.Bytes(1);
    EXPECT_EQ(title.substr(0, 7), "A title");
    EXPECT_EQ(title.substr(64), c.keys) << c.entries;
    EXPECT_EQ(v.Attrs(1), "70*80");
  }
}

TEST(Legend, RightsPartFollowsTheBook) {
  struct Case {
    int rights;
    std::string part;
  };
  for (const Case& c : {Case{0, ""}, Case{1, "<P>rint, "}, Case{2, "<T>o file,"},
                        Case{3, "<P>rint, <T>o file,"}, Case{7, ""}}) {
    TestBook book;
    book.Rights(c.rights).NumberedLines(30);
    HeadlessViewer v(book);
    ASSERT_TRUE(v.Start());
    std::string part = c.part;
    part.resize(19, ' ');
    EXPECT_EQ(v.Bytes(25),
              " L:   23  77% \x18/\x19, PgUp/Dn,Hm,End, <F>ind, <R>epeat, " + part + " <Q>uit ")
        << c.rights;
    EXPECT_EQ(v.Attrs(25), "70*80");
  }
}

// The indicator: the line on the last text row (at most LineCount) and its share of the book.
TEST(ShowPosition, LineAndPercent) {
  struct Case {
    int lines;
    int rows;
    int first_line;
    std::string indicator;  // columns 4 to 13
  };
  for (const Case& c : {
           Case{329, 25, 1, "   23   7%"},    // 6.99 rounds to 7
           Case{10, 25, 1, "   10 100%"},     // a short book is shown whole from the start
           Case{329, 25, 307, "  329 100%"},  // a last page with blank rows
           Case{200, 25, 78, "  100  50%"}, Case{8, 3, 1, "    1  13%"},  // 12.5 rounds up
           Case{16800, 25, 16770, "16792 100%"},
           Case{3, 1, 1, "    0   0%"},  // a one-row screen has no text rows
       }) {
    TestBook book;
    for (int i = 0; i < c.lines; ++i) book.Line("");
    HeadlessViewer v(book, {.rows = c.rows});
    ASSERT_TRUE(v.Start());
    v.ctx.view.SetFirstLine(c.first_line);
    core::ShowPosition(v.ctx);
    EXPECT_EQ(v.Bytes(c.rows).substr(3, 10), c.indicator) << c.lines << " " << c.first_line;
  }
}

TEST(ShowPosition, EmptyBookShowsLineZeroOfAWholeBook) {
  TestBook book;
  HeadlessViewer v(book);
  ASSERT_TRUE(v.Start());
  EXPECT_EQ(v.Bytes(25).substr(0, 14), " L:    0 100% ");
  v.Ext(console::scan::kPgDn).Ext(console::scan::kEnd).Ext(console::scan::kDown).Keys(" ");
  EXPECT_FALSE(v.Loop());
  EXPECT_EQ(v.ctx.view.first_line, 1);
  EXPECT_EQ(v.Bytes(25).substr(0, 14), " L:    0 100% ");
  EXPECT_EQ(v.Bytes(2), std::string(80, ' '));
}

TEST(ShowPosition, SectionNameOfThePageStart) {
  TestBook book;
  book.NumberedLines(100)
      .Section("Intro", 1)
      .Section("The long middle part", 20)
      .Section("End   ", 40);  // trailing blanks go at start-up
  HeadlessViewer v(book);
  ASSERT_TRUE(v.StartOnPage());
  // Names are padded to the widest (20), and "§-" goes first: 22 characters from column 33.
  struct Case {
    int first_line;
    std::string name;
  };
  for (const Case& c : {Case{1, "Intro               "}, Case{19, "Intro               "},
                        Case{20, "The long middle part"}, Case{39, "The long middle part"},
                        Case{40, "End                 "}, Case{90, "End                 "}}) {
    v.ctx.view.SetFirstLine(c.first_line);
    core::ShowPosition(v.ctx);
    EXPECT_EQ(v.Bytes(1).substr(32, 22), "\x15-" + c.name) << c.first_line;
  }
  EXPECT_EQ(v.ctx.view.entry_width, 20);
  EXPECT_EQ(v.ctx.book.Entry(3), "End                 ");
}

TEST(ShowPosition, PageBeforeTheFirstSectionCountsAsTheFirst) {
  TestBook book;
  book.NumberedLines(100).Section("One", 10).Section("Two", 20);
  HeadlessViewer v(book);
  ASSERT_TRUE(v.StartOnPage());
  EXPECT_EQ(v.Bytes(1).substr(40, 5), "\x15-One");
}

TEST(CentreText, OddSpareColumnFallsRightAndLongTextRunsOn) {
  struct Case {
    int length;
    int want_col;
  };
  for (const Case& c : {Case{19, 34}, Case{20, 34}, Case{42, 23}, Case{50, 23}, Case{0, 44}}) {
    TestBook book;
    HeadlessViewer v(book);
    ASSERT_TRUE(v.Start());
    v.con.FillRect({1, 3, 80, 3}, {kLightGrey, kBlack}, ' ');
    core::CentreText(v.ctx, 23, 64, 3, 0x4F, std::string(static_cast<std::size_t>(c.length), 'x'));
    const std::string row = v.Bytes(3);
    if (c.length == 0) {
      EXPECT_EQ(row, std::string(80, ' '));
      continue;
    }
    EXPECT_EQ(static_cast<int>(row.find('x')) + 1, c.want_col) << c.length;
    EXPECT_EQ(static_cast<int>(row.rfind('x')) + 1, c.want_col + c.length - 1) << c.length;
    EXPECT_EQ(v.AttrAt(c.want_col, 3), 0x4F);
  }
}

// A terminal narrower than 80 columns shows the legend's left part with the quit key moved to
// its right edge, and only whole keys before it: one the quit key would cut in two is blanked,
// and so are the indicator's line number and share; 80 columns and more show the legend as it
// stands.
TEST(Legend, KeepsTheQuitKeyAndWholeKeysOnNarrowTerminals) {
  TestBook book;
  book.NumberedLines(30);
  HeadlessViewer wide(book);
  ASSERT_TRUE(wide.Start());
  const std::string legend = wide.Bytes(25);
  const std::string keys =
      " L:   23  77% \x18/\x19, PgUp/Dn,Hm,End, <F>ind, <R>epeat, <P>rint, <T>o file";
  struct Case {
    int columns;
    std::string shown;  // what stands before the quit key
  };
  const Case cases[] = {
      {79, keys},                          // "<T>o file" is whole; only its comma is gone
      {60, keys.substr(0, 52)},            // up to "<R>epeat,"
      {55, keys.substr(0, 42) + "     "},  // not "<R>e"
      {40, keys.substr(0, 30) + "  "},     // not "En"
      {21, keys.substr(0, 13)},            // the indicator alone
      {20, keys.substr(0, 8) + "    "},    // its line number, not "  7" of its share
      {16, keys.substr(0, 8)},             // the line number still whole
      {12, keys.substr(0, 3) + " "},       // not "  " of it
      {8, ""},
      {3, ""},
  };
  for (const Case& c : cases) {
    HeadlessViewer v(book);
    v.backend.SetColumns(c.columns);
    ASSERT_TRUE(v.Start());
    const std::string row = v.Bytes(25);
    EXPECT_EQ(row.substr(0, c.shown.size()), c.shown) << c.columns;
    EXPECT_EQ(row.substr(c.shown.size(), 8), " <Q>uit ") << c.columns;
    EXPECT_EQ(v.Attrs(25), "70*80") << c.columns;
  }
  for (int columns : {80, 120}) {
    HeadlessViewer v(book);
    v.backend.SetColumns(columns);
    ASSERT_TRUE(v.Start());
    EXPECT_EQ(v.Bytes(25), legend) << columns;
  }
}

// The legend follows the width: after a resize, and after a dialogue gave the bottom row back.
TEST(Legend, FollowsTheTerminalsWidth) {
  TestBook book;
  book.NumberedLines(30);
  HeadlessViewer v(book);
  ASSERT_TRUE(v.Start());
  v.backend.SetColumns(50);
  v.backend.Resize(25);
  v.Keys("f\x1B");
  EXPECT_FALSE(v.Loop());
  EXPECT_EQ(v.Bytes(25).substr(42, 8), " <Q>uit ");
  EXPECT_EQ(v.Bytes(25).substr(0, 14), " L:   23  77% ");
}

TEST(WriteAtCursor, WritesInTheTextAttributeAndMovesTheCursor) {
  TestBook book;
  HeadlessViewer v(book);
  ASSERT_TRUE(v.Start());
  v.con.GotoXY(10, 5);
  v.con.SetTextAttr(0x1E);
  dialogue::WriteAtCursor(v.ctx, "abc");
  EXPECT_EQ(v.Bytes(5).substr(9, 3), "abc");
  EXPECT_EQ(v.AttrAt(11, 5), 0x1E);
  EXPECT_EQ(v.con.WhereX(), 13);
  EXPECT_EQ(v.con.WhereY(), 5);
  dialogue::UseTextColour(v.ctx);
  EXPECT_EQ(v.con.TextAttr(), v.ctx.scheme.page);
}

}  // namespace
}  // namespace bv::testing
