// SPDX-License-Identifier: MIT
// The keys readers of other pagers reach for first, the wheel, and Backspace going back to
// where the last jump left.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/jump_history.h"
#include "core/renderer.h"
#include "tests/viewer/headless_viewer.h"

namespace bv::testing {
namespace {

namespace scan = console::scan;
using Wheel = console::MouseEvent::Kind;

// One step of a script: plain characters, an extended key, or a wheel notch.
struct Step {
  std::string keys;
  std::uint8_t scan = 0;
  bool wheel = false;
  Wheel notch = Wheel::kWheelDown;
};
Step Keys(std::string keys) {
  return {std::move(keys)};
}
Step Ext(std::uint8_t scan) {
  return {"", scan};
}
Step Notch(Wheel notch) {
  return {"", 0, true, notch};
}

void Play(HeadlessViewer& v, const std::vector<Step>& steps) {
  for (const Step& s : steps) {
    if (s.wheel) {
      v.backend.Mouse(s.notch, 40, 12);
    } else if (s.keys.empty()) {
      v.Ext(s.scan);
    } else {
      v.Keys(s.keys);
    }
  }
}

struct KeyCase {
  std::string name;
  int first_line;  // before the keys
  int offset;
  std::vector<Step> steps;
  int want_first_line;
  int want_offset;
};

// 100 lines on 25 rows: 23 text rows, a page step of 22.
std::vector<KeyCase> KeyCases() {
  return {
      {"j_in_either_case_a_line_forward", 30, 0, {Keys("jJ")}, 32, 0},
      {"k_in_either_case_a_line_back", 30, 0, {Keys("kK")}, 28, 0},
      {"k_on_the_first_line", 1, 0, {Keys("k")}, 1, 0},
      {"j_on_the_last_page", 78, 0, {Keys("j")}, 78, 0},
      {"k_is_no_left", 30, 3, {Keys("K")}, 29, 3},
      {"b_in_either_case_a_page_back", 60, 0, {Keys("bB")}, 16, 0},
      {"b_near_the_top_goes_home", 10, 0, {Keys("b")}, 1, 0},
      {"space_stays_one_line_forward", 30, 0, {Keys(" ")}, 31, 0},
      {"a_wheel_notch_is_three_lines", 30, 0, {Notch(Wheel::kWheelDown)}, 33, 0},
      {"wheel_up", 30, 0, {Notch(Wheel::kWheelUp), Notch(Wheel::kWheelUp)}, 24, 0},
      {"wheel_up_stops_at_the_top", 2, 0, {Notch(Wheel::kWheelUp)}, 1, 0},
      {"wheel_down_stops_at_the_end", 77, 0, {Notch(Wheel::kWheelDown)}, 78, 0},
      {"a_click_on_the_page_does_nothing", 30, 0, {}, 30, 0},
      {"less_than_the_first_page", 30, 5, {Keys("<")}, 1, 5},
      {"greater_than_the_last_page", 30, 0, {Keys(">")}, 78, 0},
      {"g_in_either_case_the_last_page", 30, 0, {Keys("g")}, 78, 0},
      {"a_number_then_g_that_line", 30, 0, {Keys("50G")}, 50, 0},
      {"a_number_then_small_g", 30, 0, {Keys("7g")}, 7, 0},
      {"line_0_is_line_1", 30, 0, {Keys("0G")}, 1, 0},
      {"past_the_last_page_the_last_page", 30, 0, {Keys("90G")}, 78, 0},
      {"the_most_digits", 30, 0, {Keys("0000012G")}, 1, 0},  // 00000, then 1 and 2 dropped
      {"a_number_then_per_cent", 30, 0, {Keys("25%")}, 25, 0},
      {"per_cent_past_the_last_page", 30, 0, {Keys("99%")}, 78, 0},
      {"past_100_per_cent", 30, 0, {Keys("250%")}, 78, 0},
      {"0_per_cent", 30, 0, {Keys("0%")}, 1, 0},
      {"per_cent_alone_does_nothing", 30, 0, {Keys("%")}, 30, 0},
      {"a_number_alone_does_nothing", 30, 0, {Keys("12")}, 30, 0},
      {"backspace_takes_a_digit_back", 30, 0, {Keys("123\b\bG")}, 1, 0},
      {"another_key_drops_the_number_and_acts",
       30,
       0,
       {Keys("12"), Ext(scan::kDown), Keys("G")},
       78,
       0},
      {"a_space_after_a_number_is_a_line", 30, 0, {Keys("12 ")}, 31, 0},
  };
}

class ReaderKeys : public ::testing::TestWithParam<KeyCase> {};

TEST_P(ReaderKeys, MoveTheView) {
  const KeyCase& c = GetParam();
  TestBook book;
  book.NumberedLines(100);
  HeadlessViewer v(book);
  ASSERT_TRUE(v.Start());
  v.ctx.view.SetFirstLine(c.first_line);
  v.ctx.view.column_offset = c.offset;
  core::DrawPage(v.ctx);
  Play(v, c.steps);
  if (c.steps.empty()) v.backend.Mouse(console::MouseEvent::Kind::kPress, 10, 5);
  EXPECT_FALSE(v.Loop());
  EXPECT_EQ(v.ctx.view.first_line, c.want_first_line);
  EXPECT_EQ(v.ctx.view.column_offset, c.want_offset);
  if (c.offset == 0) {
    EXPECT_EQ(v.Text(2), Row("     Line " + std::to_string(c.want_first_line)));
  }
}

INSTANTIATE_TEST_SUITE_P(Keys, ReaderKeys, ::testing::ValuesIn(KeyCases()),
                         [](const auto& param_info) { return param_info.param.name; });

// The wheel belongs to the page: a window waiting for any key is not closed by it.
TEST(Wheel, IsNoKeyForTheInfoWindow) {
  TestBook book;
  book.NumberedLines(100);
  HeadlessViewer v(book);
  ASSERT_TRUE(v.Start());
  v.Keys("i");
  v.backend.Mouse(Wheel::kWheelDown, 40, 12);
  EXPECT_FALSE(v.Loop());
  EXPECT_EQ(v.con.WindowDepth(), 1);
  EXPECT_EQ(v.ctx.view.first_line, 1);
  EXPECT_FALSE(v.con.MouseWanted());
}

// "/" finds and "N" repeats, as F and R do; N before any search does nothing.
TEST(FindKeys, SlashFindsAndNRepeats) {
  struct Case {
    std::string keys;
    int first_line;
  };
  const Case cases[] = {
      {"/Line 7\r\r", 1},     // the hit on line 7 stands on row 8
      {"/Line 7\r\rn", 60},   // then line 70 on row 12
      {"/Line 7\r\rnN", 61},  // and 71
      {"/Line 7\r\r\r", 60},  // Enter after a find still repeats
      {"n", 1},
      {"N", 1},
  };
  for (const Case& c : cases) {
    TestBook book;
    book.NumberedLines(100);
    HeadlessViewer v(book);
    ASSERT_TRUE(v.Start());
    v.Keys(c.keys);
    EXPECT_FALSE(v.Loop());
    EXPECT_EQ(v.ctx.view.first_line, c.first_line) << c.keys;
    EXPECT_EQ(v.Bytes(25).substr(0, 4), " L: ") << c.keys << ": the legend is back";
  }
  TestBook book;
  book.NumberedLines(100);
  HeadlessViewer v(book);
  ASSERT_TRUE(v.Start());
  v.Keys("/");
  EXPECT_FALSE(v.Loop());
  EXPECT_EQ(v.Bytes(25).substr(0, 15), " Text to find: ");
}

// Backspace goes back to where the reader was before each jump, newest first; moving line by
// line or page by page is no jump, and a jump that went nowhere is not kept.
TEST(Backspace, GoesBackBeforeTheLastJumps) {
  struct Case {
    std::string name;
    std::vector<Step> steps;
    int first_line;
  };
  const Case cases[] = {
      {"menu_choice", {Ext(scan::kPgDn), Keys("m"), Ext(scan::kDown), Keys("\r\b")}, 23},
      {"menu_choice_itself", {Ext(scan::kPgDn), Keys("m"), Ext(scan::kDown), Keys("\r")}, 50},
      {"cancelled_menu", {Ext(scan::kPgDn), Keys("m\x1B\b")}, 23},
      {"esc_menu_choice", {Ext(scan::kPgDn), Keys("\x1B"), Ext(scan::kDown), Keys("\r\b")}, 23},
      {"search_hit", {Ext(scan::kPgDn), Keys("/Line 70\r\r\b")}, 23},
      {"repeated_hit", {Keys("/Line 7\r\r"), Ext(scan::kPgDn), Keys("n\b")}, 23},
      {"search_without_a_hit", {Ext(scan::kPgDn), Keys("fNowhere\r\r\b")}, 23},
      {"home", {Ext(scan::kPgDn), Ext(scan::kPgDn), Ext(scan::kHome), Keys("\b")}, 45},
      {"home_on_the_first_page", {Ext(scan::kHome), Keys("\b")}, 1},
      {"end", {Ext(scan::kEnd), Keys("\b")}, 1},
      {"ctrl_pgdn", {Ext(0x76), Keys("\b")}, 1},
      {"three_deep",
       {Ext(scan::kPgDn), Ext(scan::kHome), Ext(scan::kPgDn), Ext(scan::kPgDn), Ext(scan::kEnd),
        Keys("\b\b")},
       23},
      {"nothing_left", {Ext(scan::kPgDn), Ext(scan::kHome), Keys("\b\b")}, 23},
      {"no_jump_yet", {Ext(scan::kPgDn), Ext(scan::kDown), Keys("\b")}, 24},
  };
  for (const Case& c : cases) {
    TestBook book;
    book.NumberedLines(100).Section("First", 1).Section("Second", 50);
    HeadlessViewer v(book);
    ASSERT_TRUE(v.StartOnPage());
    Play(v, c.steps);
    EXPECT_FALSE(v.Loop());
    EXPECT_EQ(v.ctx.view.first_line, c.first_line) << c.name;
    EXPECT_EQ(v.Text(2), Row("     Line " + std::to_string(c.first_line))) << c.name;
  }
}

// G, < and > are jumps, so Backspace comes back from them, and so from a number before G or %.
TEST(Backspace, ComesBackFromThePagerKeys) {
  for (const char* keys : {"<", ">", "G", "60G", "40%", "5g"}) {
    TestBook book;
    book.NumberedLines(100);
    HeadlessViewer v(book);
    ASSERT_TRUE(v.Start());
    v.ctx.view.SetFirstLine(30);
    v.Keys(keys).Keys("\b");
    EXPECT_FALSE(v.Loop());
    EXPECT_EQ(v.ctx.view.first_line, 30) << keys;
  }
}

// While a number is typed its digits stand in the indicator's place, in the prompts' colours;
// the key that uses or drops them gives the indicator back; the legend never moves.
TEST(TypedNumber, StandsOnTheBottomRowWhileTyped) {
  struct Case {
    const char* keys;
    std::string indicator;  // columns 4 to 13
    bool typed;
  };
  const Case cases[] = {
      {"4", " 4        ", true},    {"1234567", " 12345    ", true}, {"12\b", " 1        ", true},
      {"12j", "   24  24%", false}, {"12\b\b", "   23  23%", false}, {"50G", "   72  72%", false},
  };
  TestBook book;
  book.NumberedLines(100);
  HeadlessViewer fresh(book);
  ASSERT_TRUE(fresh.Start());
  const std::string legend = fresh.Bytes(25);
  for (const Case& c : cases) {
    HeadlessViewer v(book);
    ASSERT_TRUE(v.Start());
    v.Keys(c.keys);
    EXPECT_FALSE(v.Loop());
    const std::string row = v.Bytes(25);
    EXPECT_EQ(row.substr(3, 10), c.indicator) << c.keys;
    EXPECT_EQ(row.substr(0, 3), legend.substr(0, 3)) << c.keys;
    EXPECT_EQ(row.substr(13), legend.substr(13)) << c.keys;
    EXPECT_EQ(v.AttrAt(5, 25), c.typed ? v.ctx.scheme.status : v.ctx.scheme.bar) << c.keys;
    EXPECT_EQ(v.con.WindowDepth(), 0) << c.keys;
  }
}

// C steps the colour scheme as Alt-C does, in either case; not on a screen without colours.
// Esc after a number is still Esc: the number is dropped and Esc does what it does after any
// key, the contents menu, or the quit question in a book without one.
TEST(TypedNumber, EscAfterItIsStillEsc) {
  TestBook plain;
  plain.NumberedLines(100);
  HeadlessViewer v(plain);
  ASSERT_TRUE(v.Start());
  v.Keys("12\x1B");
  EXPECT_FALSE(v.Loop());
  EXPECT_EQ(v.Bytes(25).substr(0, 17), "  Quit? (Y/N) Y  ");
  EXPECT_TRUE(v.ctx.view.typed_number.empty());

  TestBook sections;
  sections.NumberedLines(100).Section("First", 1).Section("Second", 50);
  HeadlessViewer m(sections);
  ASSERT_TRUE(m.StartOnPage());
  m.Keys("12\x1B").Ext(scan::kDown).Keys("\r");
  EXPECT_FALSE(m.Loop());
  EXPECT_EQ(m.ctx.view.first_line, 50);
}

TEST(SchemeKeys, CIsTheNextScheme) {
  for (const char* keys : {"C", "c", "cC"}) {
    TestBook book;
    book.Scheme(17).NumberedLines(10);
    HeadlessViewer v(book);
    ASSERT_TRUE(v.Start());
    v.Keys(keys);
    EXPECT_FALSE(v.Loop());
    EXPECT_EQ(v.ctx.book.ColourScheme(), std::string(keys).size() == 1 ? 18 : 0) << keys;
  }
  TestBook book;
  book.Scheme(3).NumberedLines(10);
  HeadlessViewer mono(book, {.colour = false});
  ASSERT_TRUE(mono.Start());
  mono.Keys("c");
  EXPECT_FALSE(mono.Loop());
  EXPECT_EQ(mono.ctx.book.ColourScheme(), 3);
}

// A page move that keeps some lines on the screen moves their rows, and tells the back end, so
// that a terminal scrolls them rather than being sent them again; the page is then whole.
TEST(PageMoves, MoveTheRowsTheyKeep) {
  using Hint = console::HeadlessBackend::ScrollHint;
  struct Case {
    std::string name;
    int first_line;
    std::uint8_t key;
    int want_first_line;
    std::vector<Hint> hints;
  };
  const Case cases[] = {
      {"pgdn", 30, scan::kPgDn, 52, {{2, 24, -22}}},
      {"pgup", 60, scan::kPgUp, 38, {{2, 24, +22}}},
      {"home_near_the_top", 10, scan::kHome, 1, {{2, 24, +9}}},
      {"end_far_away", 1, scan::kEnd, 78, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestBook book;
    book.NumberedLines(100);
    HeadlessViewer v(book);
    ASSERT_TRUE(v.Start());
    v.ctx.view.SetFirstLine(c.first_line);
    core::DrawPage(v.ctx);
    v.con.Present();
    const std::size_t before = v.backend.Scrolls().size();
    v.Ext(c.key);
    EXPECT_FALSE(v.Loop());
    const std::vector<Hint> hints(v.backend.Scrolls().begin() + static_cast<std::ptrdiff_t>(before),
                                  v.backend.Scrolls().end());
    EXPECT_EQ(hints, c.hints);
    for (int row = 2; row <= 24; ++row) {
      EXPECT_EQ(v.Text(row), Row("     Line " + std::to_string(c.want_first_line + row - 2)));
    }
  }
}

TEST(JumpHistory, KeepsTheNewestSixteen) {
  core::JumpHistory jumps;
  for (int line = 1; line <= 17; ++line) jumps.Remember(line);
  for (int line = 17; line >= 2; --line) EXPECT_EQ(jumps.TakeLast(), line);
  EXPECT_EQ(jumps.TakeLast(), std::nullopt);
}

}  // namespace
}  // namespace bv::testing
