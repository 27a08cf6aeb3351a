// SPDX-License-Identifier: MIT
#include "menu/contents_menu.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "menu/selection_list.h"
#include "tests/support/golden.h"
#include "tests/support/key_script.h"
#include "tests/viewer/headless_viewer.h"

namespace bv::menu {
namespace {

using testing::ExpectScreen;
using testing::HeadlessViewer;
using testing::KeyScript;
using testing::Queue;
using testing::ResizeTo;
using testing::RowsAfter;
using testing::RowText;
using testing::Scan;
using testing::TestBook;
namespace scan = console::scan;

// n entries "Entry k" (padded to `width` with a tail of dots when wider than 7), sections 10
// lines apart from line 1.
TestBook& WithEntries(TestBook& book, int n, int width = 0, int headings = 0) {
  static const char* const kHeadings[] = {"The Book of Tests", "second heading", "and a third"};
  for (int h = 0; h < headings; ++h) book.Heading(kHeadings[h]);
  for (int k = 1; k <= n; ++k) {
    std::string entry = "Entry " + std::to_string(k);
    if (static_cast<int>(entry.size()) < width) entry += std::string(width - entry.size(), '.');
    book.Section(entry, 1 + 10 * (k - 1));
  }
  return book.NumberedLines(10 * n);
}

// Opens the book as the program does; the menu is on the screen when the script runs dry.
void OpenOnStart(HeadlessViewer& viewer) {
  EXPECT_THROW(viewer.Start(), console::InputClosed);
}

struct LayoutScreen {
  const char* name;  // the golden's stem
  int n;
  int width;
  int headings;
  int style;
  int rows;
  bool colour = true;
  KeyScript keys = {Scan{scan::kDown}, Scan{scan::kRight}};
};

// A failing row is named by its golden, not by the bytes of its parameter.
void PrintTo(const LayoutScreen& screen, std::ostream* out) {
  *out << screen.name;
}

class MenuScreenTest : public ::testing::TestWithParam<LayoutScreen> {};

TEST_P(MenuScreenTest, DrawsFrameBannerEntriesAndPrompt) {
  const LayoutScreen& c = GetParam();
  TestBook book;
  WithEntries(book, c.n, c.width, c.headings).MenuStyle(c.style);
  HeadlessViewer viewer(book, {.rows = c.rows, .colour = c.colour, .recording = true});
  Queue(viewer.backend, c.keys);
  OpenOnStart(viewer);
  EXPECT_EQ(viewer.ctx.view.screen_rows, RowsAfter(c.rows, c.keys));
  ExpectScreen(viewer.con, std::string("tests/menu/golden/") + c.name + ".txt");
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, MenuScreenTest,
    ::testing::Values(
        LayoutScreen{"n6", 6, 0, 1, 7, 25}, LayoutScreen{"n16", 16, 0, 0, 1, 25},
        LayoutScreen{"n17", 17, 0, 2, 25, 25}, LayoutScreen{"n31", 31, 0, 1, 12, 25},
        LayoutScreen{"n33", 33, 0, 1, 34, 25}, LayoutScreen{"n35", 35, 0, 2, 45, 25},
        LayoutScreen{"n56", 56, 0, 3, 3, 25}, LayoutScreen{"n40_width30", 40, 30, 1, 8, 25},
        LayoutScreen{"n17_50rows", 17, 0, 3, 5, 50}, LayoutScreen{"n56_24rows", 56, 0, 3, 9, 24},
        LayoutScreen{"style0", 6, 0, 2, 0, 25}, LayoutScreen{"style51", 6, 0, 1, 51, 25},
        // Too short for the rows around 14: the list moves up inside the frame, or scrolls.
        LayoutScreen{"n16_20rows", 16, 0, 0, 1, 20}, LayoutScreen{"n11_10rows", 11, 0, 2, 7, 10},
        // A monochrome screen shows white on black, whatever the style asks for.
        LayoutScreen{"style58_mono", 6, 0, 1, 58, 25, false, {}},
        // A resized terminal gets the whole menu in its new height.
        LayoutScreen{
            "n17_resized_to_43", 17, 0, 2, 5, 25, true, {Scan{scan::kDown}, ResizeTo{43}}}),
    [](const auto& test_info) { return std::string(test_info.param.name); });

// The bottom row, characters and attributes.
std::vector<console::Cell> BottomRow(const HeadlessViewer& viewer) {
  const int row = viewer.ctx.view.screen_rows;
  return viewer.con.SaveRect({1, row, console::kColumns, row});
}

// On 24 rows, 56 entries around row 14 reach row 24, the prompt row: the list keeps above it and
// scrolls by a row when the bar goes to entry 19 or 38, and back when it goes up again.
TEST(ContentsMenu, OnAShortScreenTheListScrollsWithTheBarAndThePromptKeepsItsRow) {
  TestBook book;
  WithEntries(book, 56, 0, 3);
  const std::uint8_t bar = 0x30;
  // The menu that opens the book, with the bar moved from entry 1 by `scans`.
  const auto open_after = [](HeadlessViewer& viewer, const std::vector<std::uint8_t>& scans) {
    for (const std::uint8_t scan : scans) viewer.backend.Extended(scan);
    OpenOnStart(viewer);
  };
  std::vector<std::uint8_t> to19(18, scan::kDown);

  HeadlessViewer first(book, {.rows = 24, .recording = true});
  open_after(first, {});
  const std::vector<console::Cell> prompt_row = BottomRow(first);
  EXPECT_EQ(RowText(first.con, 24).substr(6, 67),
            " Select with arrow keys, Enter to accept, Esc to cancel, Q to quit ");
  EXPECT_EQ(RowText(first.con, 6).substr(12, 7), "Entry 1");  // just below the banner

  HeadlessViewer on19(book, {.rows = 24, .recording = true});
  open_after(on19, to19);
  ASSERT_EQ(on19.ctx.view.current_entry, 19);
  ExpectScreen(on19.con, "tests/menu/golden/n56_24rows_bar_on_entry_19.txt");
  EXPECT_EQ(BottomRow(on19), prompt_row);
  EXPECT_EQ(RowText(on19.con, 23).substr(12, 8), "Entry 19");
  EXPECT_EQ(on19.con.CellAt(13, 23).attr, bar);

  // Opened again with the bar there, the list is drawn as the bar left it.
  HeadlessViewer reopened(book, {.rows = 24, .recording = true});
  for (const std::uint8_t scan : to19) reopened.backend.Extended(scan);
  reopened.backend.Key(console::kKeyEsc);
  reopened.Start();
  EXPECT_THROW(ContentsMenu(reopened.ctx), console::InputClosed);
  EXPECT_EQ(testing::DumpScreen(reopened.con), testing::DumpScreen(on19.con));

  // Right: entry 38 on the same row; no scrolling, and entry 19 lost the bar.
  HeadlessViewer on38(book, {.rows = 24, .recording = true});
  to19.push_back(scan::kRight);
  open_after(on38, to19);
  ASSERT_EQ(on38.ctx.view.current_entry, 38);
  EXPECT_EQ(RowText(on38.con, 23).substr(12, 8), "Entry 19");
  EXPECT_NE(on38.con.CellAt(13, 23).attr, bar);
  EXPECT_EQ(on38.con.CellAt(37, 23).attr, bar);
  EXPECT_EQ(BottomRow(on38), prompt_row);

  // Up to entry 1 again: the list is back at its first row.
  HeadlessViewer back(book, {.rows = 24, .recording = true});
  to19.pop_back();
  to19.insert(to19.end(), 18, scan::kUp);
  open_after(back, to19);
  ASSERT_EQ(back.ctx.view.current_entry, 1);
  EXPECT_EQ(testing::DumpScreen(back.con), testing::DumpScreen(first.con));
}

// Wherever the bar goes on a screen too short for the list, and after a resize, it stands
// inside the frame and the prompt keeps the bottom row.
TEST(ContentsMenu, TheBarNeverLeavesTheFrame) {
  TestBook book;
  WithEntries(book, 11, 0, 2);
  const std::uint8_t bar = 0x30;
  for (int rows = 3; rows <= 12; ++rows) {
    for (int moves = 0; moves <= 11; ++moves) {
      HeadlessViewer viewer(book, {.rows = rows, .recording = true});
      for (int i = 0; i < moves; ++i) viewer.backend.Extended(scan::kDown);
      OpenOnStart(viewer);
      std::vector<int> bar_rows;
      for (int row = 1; row <= rows; ++row) {
        if (viewer.con.CellAt(37, row).attr == bar) bar_rows.push_back(row);
      }
      const std::string at = std::to_string(rows) + " rows, " + std::to_string(moves) + " down";
      ASSERT_EQ(bar_rows.size(), 1u) << at;
      EXPECT_GT(bar_rows[0], 1) << at;
      EXPECT_LT(bar_rows[0], rows) << at;
      EXPECT_NE(RowText(viewer.con, rows).find("Q to quit"), std::string::npos) << at;
    }
  }
  // Resized from 25 rows with the bar on the last entry: it is still shown, inside the frame.
  HeadlessViewer viewer(book, {.rows = 25, .recording = true});
  viewer.backend.Extended(scan::kEnd).Resize(8);
  OpenOnStart(viewer);
  EXPECT_EQ(RowText(viewer.con, 7).substr(36, 8), "Entry 11");
  EXPECT_EQ(viewer.con.CellAt(37, 7).attr, bar);
}

// Its screen is the golden style58_mono.
TEST(ContentsMenu, MonochromeScreenKeepsAStyleAbove50) {
  TestBook book;
  WithEntries(book, 6, 0, 1).MenuStyle(58);
  HeadlessViewer viewer(book, {.rows = 25, .colour = false, .recording = true});
  OpenOnStart(viewer);
  EXPECT_EQ(viewer.ctx.book.MenuStyle(), 58);
}

TEST(ContentsMenu, ThreeColumnsCutEntriesTo22ForTheRestOfTheRun) {
  TestBook book;
  WithEntries(book, 40, 30);
  HeadlessViewer viewer(book, {.recording = true});
  viewer.backend.Key(console::kKeyEsc);
  viewer.Start();
  EXPECT_EQ(viewer.ctx.view.entry_width, 22);
  for (int k = 1; k <= 40; ++k) EXPECT_EQ(viewer.ctx.book.Entry(k).size(), 22u) << k;
}

struct SchemeCase {
  int style;
  bool colour;
  MenuColours expected;
  int style_after;
};

TEST(ChooseMenuColours, OnesDigitOfTheStyleChoosesTheScheme) {
  const SchemeCase cases[] = {
      {1, true, {15, 1, 0x30}, 1},    {2, true, {7, 0, 0x30}, 2},   {3, true, {7, 0, 0x40}, 3},
      {4, true, {15, 4, 0x30}, 4},    {5, true, {15, 2, 0x02}, 5},  {6, true, {2, 0, 0x70}, 6},
      {7, true, {2, 0, 0x20}, 7},     {8, true, {15, 6, 0xE0}, 8},  {9, true, {15, 9, 0x0F}, 9},
      {10, true, {15, 9, 0xF0}, 10},  {0, true, {15, 9, 0xF0}, 0},  {23, true, {7, 0, 0x40}, 23},
      {50, true, {15, 9, 0xF0}, 50},  {51, true, {15, 1, 0x30}, 1}, {58, true, {15, 1, 0x30}, 1},
      {58, false, {15, 0, 0x70}, 58}, {3, false, {15, 0, 0x70}, 3},
  };
  for (const SchemeCase& c : cases) {
    TestBook book;
    book.MenuStyle(c.style);
    HeadlessViewer viewer(book, {.rows = 25, .colour = c.colour, .recording = true});
    EXPECT_EQ(ChooseMenuColours(viewer.ctx), c.expected) << c.style << (c.colour ? "" : " mono");
    EXPECT_EQ(viewer.ctx.book.MenuStyle(), c.style_after) << c.style;
  }
}

class MenuRunTest : public ::testing::Test {
 protected:
  MenuRunTest() { WithEntries(book, 12); }
  void Start(HeadlessViewer& viewer) { viewer.Start(); }

  TestBook book;
};

TEST_F(MenuRunTest, EnterTurnsThePageToTheChosenSection) {
  HeadlessViewer viewer(book, {.recording = true});
  viewer.backend.Extended(scan::kEnd).Extended(scan::kUp).Extended(scan::kUp).Key('\r');
  viewer.Start();
  EXPECT_EQ(viewer.ctx.view.current_entry, 10);
  EXPECT_EQ(viewer.ctx.view.first_line, 91);
  EXPECT_EQ(viewer.ctx.view.top_line, 90);
  EXPECT_EQ(RowText(viewer.con, 2).substr(5, 7), "Line 91");
}

TEST_F(MenuRunTest, EscLeavesThePageAndKeepsTheBarForTheNextOpening) {
  HeadlessViewer viewer(book, {.recording = true});
  viewer.backend.Extended(scan::kDown).Extended(scan::kDown).Key(console::kKeyEsc);
  viewer.Start();
  viewer.ctx.view.SetFirstLine(40);
  const std::uint8_t bar = 0x30;
  viewer.backend.Key(console::kKeyEsc);
  ContentsMenu(viewer.ctx);
  EXPECT_EQ(viewer.ctx.view.current_entry, 3);
  EXPECT_EQ(viewer.ctx.view.first_line, 40);
  EXPECT_EQ(RowText(viewer.con, 2).substr(5, 7), "Line 40");
  // Opened again, the bar stands on entry 3 (column 41 - 8 div 2, row 8 + 3).
  EXPECT_THROW(ContentsMenu(viewer.ctx), console::InputClosed);
  EXPECT_EQ(viewer.con.CellAt(37, 11).attr, bar);
  EXPECT_EQ(viewer.con.CellAt(37, 10).attr, 0x1F);
}

TEST_F(MenuRunTest, ExtendedKeysAreUpperCasedLikeCharacters) {
  HeadlessViewer viewer(book, {.recording = true});
  viewer.backend.Extended(scan::kAltF9).Extended(scan::kAltF9).Key('\r');  // 70h -> 50h, Down
  viewer.Start();
  EXPECT_EQ(viewer.ctx.view.current_entry, 3);
}

TEST_F(MenuRunTest, QEndsTheProgramThroughShutDown) {
  HeadlessViewer viewer(book, {.recording = true});
  viewer.backend.Extended(scan::kDown).Key('q');
  try {
    viewer.Start();
    FAIL() << "the menu returned";
  } catch (const core::ProgramExit& exit) {
    EXPECT_EQ(exit.code, 0);
  }
  EXPECT_EQ(viewer.backend.Releases(), 1);
}

// Entry k of twelve stands at columns 37 to 44 of row 8 + k: a click there chooses it at once; a
// click beside the entries, the wheel and a click on the frame move nothing.
TEST_F(MenuRunTest, AClickOnAnEntryChoosesIt) {
  using Kind = console::MouseEvent::Kind;
  HeadlessViewer viewer(book, {.recording = true});
  viewer.backend.Mouse(Kind::kPress, 36, 15)
      .Mouse(Kind::kPress, 45, 15)
      .Mouse(Kind::kWheelDown)
      .Mouse(Kind::kPress, 1, 1)
      .Mouse(Kind::kPress, 44, 15);
  viewer.Start();
  EXPECT_EQ(viewer.ctx.view.current_entry, 7);
  EXPECT_EQ(viewer.ctx.view.first_line, 61);
  EXPECT_FALSE(viewer.con.MouseWanted());
}

TEST(EntryAt, FindsTheEntryUnderACellInEveryLayout) {
  struct Case {
    int n, width, col, row, want;
  };
  const Case cases[] = {
      {12, 8, 37, 9, 1},  {12, 8, 44, 20, 12}, {12, 8, 45, 20, 0},
      {12, 8, 37, 21, 0}, {12, 8, 37, 8, 0},
  };
  for (const Case& c : cases) {
    const SelectionLayout layout = ComputeLayout(c.n, c.width);
    EXPECT_EQ(EntryAt(layout, c.n, c.width, c.col, c.row), c.want)
        << c.n << " entries, cell " << c.col << "," << c.row;
  }
  // Two and three columns: the first entry of each further column.
  for (const int n : {30, 50}) {
    const SelectionLayout layout = ComputeLayout(n, 20);
    const int second = layout.rows1 + 1;
    EXPECT_EQ(EntryAt(layout, n, 20, layout.column_at[1], layout.top_row + 1), second) << n;
    if (layout.columns == 3) {
      EXPECT_EQ(EntryAt(layout, n, 20, layout.column_at[2] + 19, layout.top_row + 1),
                layout.rows12 + 1);
    }
  }
}

TEST_F(MenuRunTest, OtherPlainKeysAreIgnored) {
  HeadlessViewer viewer(book, {.recording = true});
  viewer.Keys("ax ").Ext(scan::kDown).Keys("\r");
  viewer.Start();
  EXPECT_EQ(viewer.ctx.view.current_entry, 2);
  EXPECT_EQ(viewer.ctx.view.first_line, 11);
}

TEST(SectionStartLine, MalformedSectionTablesGiveALineOfTheBook) {
  TestBook book;
  book.NumberedLines(50).SectionStart(20).SectionStart(0).SectionStart(700).SectionStart(5);
  HeadlessViewer viewer(book, {.recording = true});
  const struct {
    int entry;
    int line;
  } cases[] = {{1, 20}, {2, 1}, {3, 50}, {4, 5}, {5, 1}, {0, 1}, {56, 1}};
  for (const auto& c : cases) EXPECT_EQ(SectionStartLine(viewer.ctx, c.entry), c.line) << c.entry;
}

TEST(ContentsMenu, MoreEntriesThanSectionsJumpsToTheStartOfTheBook) {
  TestBook book;
  book.Entry("One").Entry("Two").Entry("Three").SectionStart(30).NumberedLines(60);
  HeadlessViewer viewer(book, {.recording = true});
  viewer.backend.Extended(scan::kEnd).Key('\r');
  viewer.Start();
  EXPECT_EQ(viewer.ctx.view.current_entry, 3);
  EXPECT_EQ(viewer.ctx.view.first_line, 1);
}

}  // namespace
}  // namespace bv::menu
