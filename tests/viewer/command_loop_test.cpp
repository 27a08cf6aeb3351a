// SPDX-License-Identifier: MIT
// The key dispatcher: every key of the tables, the upper-casing of scan codes, every bound,
// the search-repeat mode and the quit question.
#include "viewer/command_loop.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/renderer.h"
#include "tests/viewer/headless_viewer.h"

namespace bv::testing {
namespace {

namespace scan = console::scan;

struct Press {
  std::uint8_t code;
  bool extended = true;
};
Press Plain(char c) {
  return {static_cast<std::uint8_t>(c), false};
}

struct MoveCase {
  std::string name;
  int lines;
  int first_line;  // before the keys
  int offset;
  std::vector<Press> keys;
  int want_first_line;
  int want_offset;
};

// A 25-row screen: 23 text rows, a page step of 22 lines.
std::vector<MoveCase> MoveCases() {
  return {
      {"pgdn_keeps_one_line", 100, 1, 0, {{scan::kPgDn}}, 23, 0},
      {"pgdn_stops_short_of_the_end", 30, 1, 0, {{scan::kPgDn}, {scan::kPgDn}}, 23, 0},
      {"pgdn_in_a_short_book", 20, 1, 0, {{scan::kPgDn}}, 1, 0},
      {"alt_f10_is_pgdn", 100, 1, 0, {{0x71}}, 23, 0},
      {"pgup_near_the_top_goes_home", 100, 10, 0, {{scan::kPgUp}}, 1, 0},
      {"pgup_steps_back", 100, 30, 0, {{scan::kPgUp}}, 8, 0},
      {"alt_f2_is_pgup", 100, 30, 0, {{0x69}}, 8, 0},
      {"pgup_at_the_top", 100, 1, 0, {{scan::kPgUp}}, 1, 0},
      {"end_puts_last_line_at_bottom", 30, 1, 0, {{scan::kEnd}}, 8, 0},
      {"end_in_a_book_of_one_page", 23, 1, 0, {{scan::kEnd}}, 1, 0},
      {"ctrl_pgdn_is_end", 30, 1, 0, {{0x76}}, 8, 0},
      {"alt_f8_is_end", 30, 1, 0, {{0x6F}}, 8, 0},
      {"shift_f3_is_end", 30, 1, 0, {{scan::kShiftF3}}, 8, 0},
      {"home", 100, 40, 0, {{scan::kHome}}, 1, 0},
      {"ctrl_pgup_is_home", 100, 40, 0, {{scan::kCtrlPgUp}}, 1, 0},
      {"ctrl_f10_is_home", 100, 40, 0, {{0x67}}, 1, 0},
      {"down_and_space", 100, 1, 0, {{scan::kDown}, Plain(' ')}, 3, 0},
      {"alt_f9_is_down", 100, 1, 0, {{0x70}}, 2, 0},
      {"up", 100, 5, 0, {{scan::kUp}}, 4, 0},
      {"alt_f1_is_up", 100, 5, 0, {{0x68}}, 4, 0},
      {"right_stops_at_186", 10, 1, 185, {{scan::kRight}, {scan::kRight}}, 1, 186},
      {"alt_f6_is_right", 10, 1, 0, {{0x6D}}, 1, 1},
      {"left", 10, 1, 3, {{scan::kLeft}}, 1, 2},
      {"left_at_zero", 10, 1, 0, {{scan::kLeft}}, 1, 0},
      {"alt_f4_is_left", 10, 1, 3, {{0x6B}}, 1, 2},
      {"tab_stops_at_193", 10, 1, 185, {Plain('\t'), Plain('\t')}, 1, 193},
      {"ctrl_right_steps_eight", 10, 1, 0, {{0x74}}, 1, 8},
      {"shift_f1_steps_eight", 10, 1, 0, {{scan::kShiftF1}}, 1, 8},
      {"shift_tab_from_5", 10, 1, 5, {{scan::kShiftTab}}, 1, 0},
      {"shift_tab_from_20", 10, 1, 20, {{scan::kShiftTab}}, 1, 12},
      {"del_steps_back_eight", 10, 1, 20, {{scan::kDel}}, 1, 12},
      {"ctrl_left_steps_back_eight", 10, 1, 8, {{0x73}}, 1, 0},
      {"plain_h_is_not_up", 100, 5, 0, {Plain('H'), Plain('\x1B'), Plain('P'), Plain('K')}, 5, 0},
      {"ctrl_home_means_nothing", 100, 5, 0, {{scan::kCtrlHome}, {scan::kCtrlEnd}}, 5, 0},
  };
}

class MoveTest : public ::testing::TestWithParam<MoveCase> {};

TEST_P(MoveTest, MovesTheView) {
  const MoveCase& c = GetParam();
  TestBook book;
  book.NumberedLines(c.lines);
  HeadlessViewer v(book);
  ASSERT_TRUE(v.Start());
  v.ctx.view.SetFirstLine(c.first_line);
  v.ctx.view.column_offset = c.offset;
  core::DrawPage(v.ctx);
  for (const Press& p : c.keys) v.backend.Key(p.code, p.extended);
  EXPECT_FALSE(v.Loop());
  EXPECT_EQ(v.ctx.view.first_line, c.want_first_line);
  EXPECT_EQ(v.ctx.view.top_line, c.want_first_line - 1);
  EXPECT_EQ(v.ctx.view.column_offset, c.want_offset);
  if (c.want_offset == 0) {
    EXPECT_EQ(v.Text(2), Row("     Line " + std::to_string(c.want_first_line)));
  } else {
    EXPECT_EQ(v.Text(2).substr(0, 2), "«");  // the page was drawn again, scrolled
  }
}

INSTANTIATE_TEST_SUITE_P(Keys, MoveTest, ::testing::ValuesIn(MoveCases()),
                         [](const auto& param_info) { return param_info.param.name; });

// A notch of the wheel is three line steps, each within the book's bounds; a click on the page
// moves nothing.
TEST(CommandLoop, TheWheelScrollsThreeLinesANotch) {
  using Kind = console::MouseEvent::Kind;
  struct Case {
    const char* name;
    int first_line;
    std::vector<Kind> notches;
    int want_first_line;
  };
  const Case cases[] = {
      {"down", 1, {Kind::kWheelDown}, 4},
      {"down twice", 1, {Kind::kWheelDown, Kind::kWheelDown}, 7},
      {"up", 10, {Kind::kWheelUp}, 7},
      {"up near the top", 2, {Kind::kWheelUp}, 1},
      {"down near the end", 77, {Kind::kWheelDown}, 78},
      {"a click", 5, {Kind::kPress}, 5},
  };
  for (const Case& c : cases) {
    TestBook book;
    book.NumberedLines(100);
    HeadlessViewer v(book);
    ASSERT_TRUE(v.Start());
    v.ctx.view.SetFirstLine(c.first_line);
    core::DrawPage(v.ctx);
    for (const Kind kind : c.notches) v.backend.Mouse(kind, 40, 12);
    EXPECT_FALSE(v.Loop()) << c.name;
    EXPECT_EQ(v.ctx.view.first_line, c.want_first_line) << c.name;
    EXPECT_EQ(v.Text(2), Row("     Line " + std::to_string(c.want_first_line))) << c.name;
    EXPECT_FALSE(v.con.MouseWanted()) << c.name << ": only while the loop waits for a key";
  }
}

TEST(CommandLoop, LettersQuitInEitherCase) {
  for (const char* keys : {"q", "Q"}) {
    TestBook book;
    book.NumberedLines(5);
    HeadlessViewer v(book);
    ASSERT_TRUE(v.Start());
    v.Keys(keys).Keys("x");
    EXPECT_TRUE(v.Loop()) << keys;
    EXPECT_FALSE(v.backend.ScriptDone()) << "the key after the quit is left unread";
  }
}

// Alt-Q arrives as the scan code 10h and is no quit; Alt-F10 (71h) upper-cases to PgDn (51h).
TEST(CommandLoop, ExtendedCodesOfLettersAreNoLetters) {
  TestBook book;
  book.NumberedLines(5);
  HeadlessViewer v(book);
  ASSERT_TRUE(v.Start());
  v.Ext(0x10).Ext('q').Ext('Q');
  EXPECT_FALSE(v.Loop());
}

// The keys after a search: the mode as the loop leaves it, and the page.
TEST(CommandLoop, EnterGoesOnRepeatingTheSearchUntilAnotherKey) {
  struct Case {
    std::vector<Press> keys;
    bool still_repeating;
    int first_line;
  };
  const Case cases[] = {
      {{Plain('\r'), {scan::kF10}, Plain('\r')}, true, 1},  // F10 leaves the mode as it is
      {{Plain('\r'), {scan::kDown}}, false, 2},
      {{Plain('z')}, false, 1},
      {{{0x0D}}, false, 1},                                     // an extended 0Dh is no Enter
      {{{scan::kDown}, Plain('\r'), {scan::kDown}}, false, 3},  // Enter alone does nothing
  };
  for (const Case& c : cases) {
    TestBook book;
    book.NumberedLines(50);
    HeadlessViewer v(book);
    ASSERT_TRUE(v.Start());
    v.ctx.view.enter_repeats = true;
    for (const Press& p : c.keys) v.backend.Key(p.code, p.extended);
    EXPECT_FALSE(v.Loop());
    EXPECT_EQ(v.ctx.view.enter_repeats, c.still_repeating) << c.keys.size();
    EXPECT_EQ(v.ctx.view.first_line, c.first_line) << c.keys.size();
  }
}

TEST(CommandLoop, PositionIsShownAfterEveryKey) {
  TestBook book;
  book.NumberedLines(329);
  HeadlessViewer v(book);
  ASSERT_TRUE(v.Start());
  EXPECT_EQ(v.Text(25).substr(0, 14), " L:   23   7% ");
  // A key that does nothing else still brings the indicator up to date.
  v.con.FastWrite(4, 25, 0x70, "##########");
  v.Keys("z");
  EXPECT_FALSE(v.Loop());
  EXPECT_EQ(v.Text(25).substr(0, 14), " L:   23   7% ");
}

TEST(QuitQuestion, AsksOnTheBottomRow) {
  TestBook book;
  book.NumberedLines(30).Section("Only section", 1);
  HeadlessViewer v(book);
  ASSERT_TRUE(v.Start());
  const std::string legend = v.Bytes(25);
  v.Keys("\x1B");
  EXPECT_FALSE(v.Loop());  // the keys run out while the question waits
  EXPECT_EQ(v.Bytes(25), "  Quit? (Y/N) Y  " + legend.substr(17));
  EXPECT_EQ(v.Attrs(25), "07*17 70*63");
  EXPECT_EQ(v.con.WhereX(), 15);
  EXPECT_EQ(v.con.WhereY(), 25);
  EXPECT_FALSE(v.backend.LastFrame().cursor.Hidden());
}

TEST(QuitQuestion, NoGivesTheLegendBack) {
  TestBook book;
  book.NumberedLines(30).Section("Only section", 1);
  HeadlessViewer v(book);
  ASSERT_TRUE(v.Start());
  const std::string legend = v.Bytes(25);
  // Other keys, extended ones included, are no answers.
  v.Keys("\x1Bx").Ext(scan::kDown).Keys("n");
  EXPECT_FALSE(v.Loop());
  EXPECT_EQ(v.Bytes(25), legend);
  EXPECT_EQ(v.Attrs(25), "70*80");
  EXPECT_EQ(v.ctx.view.first_line, 1);
  EXPECT_TRUE(v.backend.LastFrame().cursor.Hidden());
}

// A taller terminal while the question waits: the page fills the new rows, the question moves
// to the new bottom row, and the answer gives the legend back there.
TEST(QuitQuestion, FollowsATallerTerminal) {
  TestBook book;
  book.NumberedLines(60).Section("Only section", 1);
  HeadlessViewer v(book);
  ASSERT_TRUE(v.Start());
  const std::string legend = v.Bytes(25);
  v.Keys("\x1B");
  v.backend.Resize(30);
  EXPECT_FALSE(v.Loop());
  EXPECT_EQ(v.Text(25), Row("     Line 24"));
  EXPECT_EQ(v.Text(29), Row("     Line 28"));
  EXPECT_EQ(v.Bytes(30), "  Quit? (Y/N) Y  " + legend.substr(17));
  EXPECT_EQ(v.Attrs(30), "07*17 70*63");
  EXPECT_EQ(v.con.WhereX(), 15);
  EXPECT_EQ(v.con.WhereY(), 30);
  EXPECT_FALSE(v.backend.LastFrame().cursor.Hidden());
  EXPECT_EQ(v.backend.LastFrame().cursor_row, 30);

  HeadlessViewer w(book);
  ASSERT_TRUE(w.Start());
  w.Keys("\x1B");
  w.backend.Resize(30);
  w.Keys("n");
  EXPECT_FALSE(w.Loop());
  EXPECT_EQ(w.Bytes(30).substr(17), legend.substr(17));
  EXPECT_EQ(w.Text(30).substr(0, 14), " L:   28  47% ");
  EXPECT_EQ(w.Text(25), Row("     Line 24"));
  EXPECT_TRUE(w.backend.LastFrame().cursor.Hidden());
}

TEST(QuitQuestion, EnterYAndEsc) {
  struct Answer {
    const char* keys;
    bool quits;
  };
  for (const Answer& a : {Answer{"\r", true}, Answer{"y", true}, Answer{"Y", true},
                          Answer{"\x1B", false}, Answer{"N", false}}) {
    TestBook book;
    book.NumberedLines(30);
    HeadlessViewer v(book);
    ASSERT_TRUE(v.Start());
    v.Keys("\x1B").Keys(a.keys);
    EXPECT_EQ(v.Loop(), a.quits) << a.keys;
  }
}

// The question reads a key by its code alone: Alt-2 (extended 79h) upper-cases to "Y" and
// quits; keypad + (extended 4Eh) is "N", so the Q after it quits from the page again.
TEST(QuitQuestion, TakesExtendedKeysByTheirCode) {
  struct Answer {
    const char* name;
    std::uint8_t scan_code;
    const char* then;
  };
  for (const Answer& a : {Answer{"Alt-2 is Y", 0x79, ""}, Answer{"keypad + is N", 0x4E, "q"}}) {
    SCOPED_TRACE(a.name);
    TestBook book;
    book.NumberedLines(30);
    HeadlessViewer v(book);
    ASSERT_TRUE(v.Start());
    v.Keys("\x1B");
    v.backend.Key(a.scan_code, true);
    v.Keys(a.then);
    EXPECT_TRUE(v.Loop());
    EXPECT_TRUE(v.backend.ScriptDone());
  }
}

TEST(RunViewer, EveryWayOutGivesTheTerminalBack) {
  struct Way {
    const char* name;
    const char* keys;
  };
  for (const Way& w : {Way{"q", "q"}, Way{"quit question", "\x1By"}, Way{"input closed", "  "}}) {
    TestBook book;
    book.NumberedLines(30);
    HeadlessViewer v(book);
    v.Keys(w.keys);
    EXPECT_EQ(viewer::RunViewer(v.ctx), 0) << w.name;
    EXPECT_FALSE(v.backend.Acquired()) << w.name;
    EXPECT_EQ(v.backend.Releases(), 1) << w.name;
    EXPECT_FALSE(v.ctx.view.screen_taken) << w.name;
    // The screen is handed back cleared, in the attribute found at start-up, cursor shown.
    EXPECT_EQ(v.Text(12), Row("")) << w.name;
    EXPECT_EQ(v.Attrs(1), "07*80") << w.name;
    EXPECT_FALSE(v.con.BrightBackgroundsOn()) << w.name;
    int col = 0, row = 0;
    std::uint8_t start = 0, end = 0;
    v.con.GetCursor(col, row, start, end);
    EXPECT_NE(start + end, 0) << w.name << ": the cursor is shown again";
  }
}

// M, m, F10 and Ctrl-F7 (64h, upper-cased to F10) open the contents menu: the Esc after them
// closes it and leaves the page in view, where it would otherwise open the menu itself.
TEST(CommandLoop, MenuKeys) {
  for (const Press& key : {Plain('M'), Plain('m'), Press{scan::kF10}, Press{0x64}}) {
    TestBook book;
    book.NumberedLines(60).Section("First", 1).Section("Second", 30);
    HeadlessViewer v(book);
    ASSERT_TRUE(v.StartOnPage());
    v.backend.Key(key.code, key.extended);
    v.Keys("\x1B");
    EXPECT_FALSE(v.Loop());
    EXPECT_EQ(v.Text(2), Row("     Line 1")) << int{key.code};
  }
}

// One contents entry: the title row offers the menu, but M and F10 leave the screen as it was,
// and Esc asks the quit question in place of the menu.
TEST(CommandLoop, NoMenuWithOneContentsEntry) {
  for (const Press& key : {Plain('M'), Plain('m'), Press{scan::kF10}, Press{0x64}, Plain('\x1B')}) {
    TestBook book;
    book.NumberedLines(60).Section("Only", 1);
    HeadlessViewer v(book);
    ASSERT_TRUE(v.Start());
    const std::string before = DumpScreen(v.con);
    v.backend.Key(key.code, key.extended);
    EXPECT_FALSE(v.Loop());
    if (key.code == console::kKeyEsc) {
      EXPECT_EQ(v.Bytes(25).substr(0, 17), "  Quit? (Y/N) Y  ");
    } else {
      EXPECT_EQ(DumpScreen(v.con), before) << int{key.code};
    }
  }
}

// T and P run only where the book allows them: a command that runs is left asking its first
// question on the bottom row when the keys run out; one that may not run leaves the legend.
TEST(CommandLoop, OutputCommandsFollowTheRights) {
  struct Case {
    char key;
    int rights;
    bool runs;
  };
  for (const Case& c :
       {Case{'t', 0, false}, Case{'t', 1, false}, Case{'T', 2, true}, Case{'t', 3, true},
        Case{'p', 0, false}, Case{'P', 1, true}, Case{'p', 2, false}, Case{'p', 3, true}}) {
    TestBook book;
    book.Rights(c.rights).NumberedLines(30);
    HeadlessViewer v(book);
    ASSERT_TRUE(v.Start());
    const std::string legend = v.Bytes(25);
    v.Keys(std::string(1, c.key));
    EXPECT_FALSE(v.Loop());
    EXPECT_EQ(v.Bytes(25) != legend, c.runs) << c.key << " with rights " << c.rights;
  }
}

// Q in the contents menu ends the program from inside a command: the terminal goes back once.
TEST(RunViewer, QuitFromTheContentsMenuEndsOrdinarily) {
  TestBook book;
  book.NumberedLines(60).Section("First", 1).Section("Second", 30);
  HeadlessViewer v(book);
  v.Keys("\x1B").Ext(scan::kPgDn).Keys("m").Keys("q");
  EXPECT_EQ(viewer::RunViewer(v.ctx), 0);
  EXPECT_EQ(v.backend.Releases(), 1);
  EXPECT_FALSE(v.backend.Acquired());
  EXPECT_FALSE(v.ctx.view.screen_taken);
}

}  // namespace
}  // namespace bv::testing
