// SPDX-License-Identifier: MIT
// The help window: what it lists, how it scrolls, and the page it gives back.
#include "viewer/help.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>

#include "tests/support/golden.h"
#include "tests/support/key_script.h"
#include "tests/viewer/golden_screen.h"
#include "tests/viewer/headless_viewer.h"
#include "viewer/command_table.h"
#include "viewer/help_text.h"

namespace bv::testing {
namespace {

namespace scan = console::scan;

TestBook HelpBook(int rights = 3) {
  TestBook book;
  book.Title("The help book").Scheme(12).Rights(rights).NumberedLines(90);
  book.Section("Opening", 1).Section("Middle", 40);
  return book;
}

INSTANTIATE_TEST_SUITE_P(
    HelpWindow, GoldenScreenTest,
    ::testing::Values(GoldenScreen{.golden = "help_window",
                                   .book = [] { return HelpBook(); },
                                   .keys = {Scan{scan::kDown}, Scan{scan::kF1}}},
                      GoldenScreen{.golden = "help_window_rows_10",
                                   .book = [] { return HelpBook(); },
                                   .options = {.rows = 10},
                                   .keys = {Chars{"?"}}},
                      GoldenScreen{.golden = "help_window_scrolled",
                                   .book = [] { return HelpBook(); },
                                   .keys = {Chars{"h"}, Scan{scan::kPgDn}, Chars{"j"}}},
                      GoldenScreen{.golden = "help_window_end",
                                   .book = [] { return HelpBook(); },
                                   .keys = {Chars{"h"}, Scan{scan::kEnd}}}),
    GoldenName);

std::string ScreenAfter(TestBook& book, int rows, std::string_view keys,
                        const std::vector<std::uint8_t>& scans = {}) {
  HeadlessViewer v(book, {.rows = rows});
  EXPECT_TRUE(v.StartOnPage());
  v.Ext(scan::kPgDn).Keys(keys);
  for (std::uint8_t s : scans) v.Ext(s);
  EXPECT_FALSE(v.Loop());
  EXPECT_EQ(v.con.WindowDepth(), 0);
  return DumpScreen(v.con);
}

// Whatever was scrolled, Esc and the help keys close the window and the page is exactly as
// it was; the key after it acts on the page again.
TEST(HelpWindow, ClosingGivesThePageBack) {
  struct Case {
    const char* name;
    std::string keys;
    std::vector<std::uint8_t> scans;
  };
  const Case cases[] = {
      {"esc", "h\x1B", {}},
      {"h", "hh", {}},
      {"q", "hq", {}},
      {"capital_q", "?Q", {}},
      {"question_mark", "H?", {}},
      {"f1", "?", {scan::kF1}},
      {"scrolled_first", "hjjjJKB ", {scan::kEnd, scan::kF1}},
  };
  for (int rows : {25, 10, 4, 3, 2, 1}) {
    TestBook book = HelpBook();
    const std::string page = ScreenAfter(book, rows, "");
    for (const Case& c : cases) {
      EXPECT_EQ(ScreenAfter(book, rows, c.keys, c.scans), page) << c.name << " at " << rows;
    }
  }
  TestBook book = HelpBook();
  HeadlessViewer v(book);
  ASSERT_TRUE(v.StartOnPage());
  v.Keys("h\x1B").Ext(scan::kDown);
  EXPECT_FALSE(v.Loop());
  EXPECT_EQ(v.ctx.view.first_line, 2);
}

// The page's keys do nothing to the page while the window is open: it stays until closed.
TEST(HelpWindow, OtherKeysLeaveItOpen) {
  TestBook book = HelpBook();
  HeadlessViewer v(book);
  ASSERT_TRUE(v.StartOnPage());
  v.Keys("h").Keys("x\rmM\tcG<>12%").Ext(scan::kRight).Ext(scan::kF10).Ext(scan::kAltC);
  EXPECT_FALSE(v.Loop());
  EXPECT_EQ(v.con.WindowDepth(), 1);
  EXPECT_EQ(v.ctx.view.first_line, 1);
  EXPECT_EQ(v.ctx.view.column_offset, 0);
  EXPECT_EQ(v.ctx.book.ColourScheme(), 12);
}

// Scrolling stops at both ends; the wheel scrolls it too.
TEST(HelpWindow, ScrollsWithinTheText) {
  TestBook book = HelpBook();
  const int lines = static_cast<int>([&] {
    HeadlessViewer v(book);
    return viewer::HelpLines(v.ctx).size();
  }());
  struct Case {
    const char* name;
    std::vector<std::uint8_t> scans;
    std::string keys;
    int wheel_down;
    std::string first_text;  // what stands on the window's first text row
  };
  HeadlessViewer top(book, {.rows = 10});
  ASSERT_TRUE(top.StartOnPage());
  top.Keys("h");
  EXPECT_FALSE(top.Loop());
  const std::string first = top.Bytes(3);

  HeadlessViewer end(book, {.rows = 10});
  ASSERT_TRUE(end.StartOnPage());
  end.Keys("h").Ext(scan::kEnd).Ext(scan::kDown).Keys("jJ");
  EXPECT_FALSE(end.Loop());
  const std::string last = end.Bytes(8);  // six text rows: 3 to 8
  EXPECT_NE(last, first);

  const Case cases[] = {
      {"up_at_the_top", {scan::kUp, scan::kPgUp}, "kB", 0, first},
      {"home_after_end", {scan::kEnd, scan::kHome}, "", 0, first},
      {"pgdn_to_the_end", std::vector<std::uint8_t>(lines, scan::kPgDn), "", 0, ""},
  };
  for (const Case& c : cases) {
    HeadlessViewer v(book, {.rows = 10});
    ASSERT_TRUE(v.StartOnPage());
    v.Keys("h");
    for (std::uint8_t s : c.scans) v.Ext(s);
    v.Keys(c.keys);
    EXPECT_FALSE(v.Loop());
    if (!c.first_text.empty()) {
      EXPECT_EQ(v.Bytes(3), c.first_text) << c.name;
    } else {
      EXPECT_EQ(v.Bytes(8), last) << c.name;
    }
  }

  HeadlessViewer w(book, {.rows = 10});
  ASSERT_TRUE(w.StartOnPage());
  w.Keys("h");
  w.backend.Mouse(console::MouseEvent::Kind::kWheelDown, 40, 5);
  EXPECT_FALSE(w.Loop());
  HeadlessViewer three(book, {.rows = 10});
  ASSERT_TRUE(three.StartOnPage());
  three.Keys("hjjj");
  EXPECT_FALSE(three.Loop());
  EXPECT_EQ(DumpScreen(w.con), DumpScreen(three.con));
}

// Every key of the page that the book offers is named in the help, from the command table;
// what the book does not offer is left out.
TEST(HelpWindow, ListsThePageKeysOfTheTable) {
  for (int rights : {0, 3}) {
    TestBook book = HelpBook(rights);
    HeadlessViewer v(book);
    std::string all, words;  // the lines; the words, an explanation going on below joined up
    for (const viewer::HelpLine& line : viewer::HelpLines(v.ctx)) {
      all += line.text + "\n";
      std::istringstream in(line.text);
      for (std::string word; in >> word;) words += word + " ";
    }
    for (const viewer::Command& row : viewer::CommandTable()) {
      const bool offered = viewer::Offered(row.when, v.ctx);
      EXPECT_EQ(words.find(std::string(row.help) + " ") != std::string::npos,
                offered || row.help == "the contents menu")
          << row.help << " with rights " << rights;
    }
    for (const char* line :
         {"  Down, Space, J             one line forward", "  F, /                       find text",
          "  R, N, Enter after a find   find the same text again",
          "  M, F10, Esc                the contents menu",
          "  Home, Ctrl-PgUp, <         the first page",
          "  End, Ctrl-PgDn, >, G       the last page",
          "  A number, then G           the page from that line",
          "  Alt-C, C                   the next colour scheme",
          "  A click on a link          run the program of that line",
          "  F1, ?, H                   this help", "In the contents menu", "In an input field",
          "Settings", "BOOKVIEW_PRINTER"}) {
      EXPECT_NE(all.find(line), std::string::npos) << line;
    }
  }
}

// Every line of the help fits its window at 80 columns: what each explanation says stands
// whole on the rows, going on below where a line is full, and scrolling through the window
// shows every line as it is.
TEST(HelpWindow, EveryRowFitsTheWindow) {
  TestBook book = HelpBook();
  HeadlessViewer v(book);
  ASSERT_TRUE(v.StartOnPage());
  const std::vector<viewer::HelpLine> lines = viewer::HelpLines(v.ctx);
  std::string words;  // the whole text, one blank between words
  for (const viewer::HelpLine& line : lines) {
    EXPECT_LE(line.text.size(), static_cast<std::size_t>(viewer::kHelpWidth)) << line.text;
    std::istringstream in(line.text);
    for (std::string word; in >> word;) words += word + " ";
  }
  for (const char* said : {"where P prints: a device, a file or |command ",
                           "0: never ask the terminal for the mouse "}) {
    EXPECT_NE(words.find(said), std::string::npos) << said;
  }
  std::vector<std::string> shown;
  const int page = 21;  // text rows 3 to 23
  for (int pages = 0; pages * page < static_cast<int>(lines.size()); ++pages) {
    HeadlessViewer w(book);
    ASSERT_TRUE(w.StartOnPage());
    w.Keys("h").Ext(scan::kPgDn, pages);
    EXPECT_FALSE(w.Loop());
    for (int row = 3; row <= 23; ++row) shown.push_back(w.Bytes(row).substr(3, 74));
  }
  for (const viewer::HelpLine& line : lines) {
    std::string want = line.text;
    want.resize(74, ' ');
    const auto at = std::find(shown.begin(), shown.end(), want);
    EXPECT_NE(at, shown.end()) << "not shown whole: " << line.text;
  }
}

// The window takes the whole width over the text rows: nothing of the page shows beside it.
TEST(HelpWindow, CoversThePageBesideItsFrame) {
  TestBook book;
  book.Margin(0);
  for (int i = 0; i < 40; ++i) book.Line(std::string(80, '\xB1'));
  HeadlessViewer v(book);
  ASSERT_TRUE(v.Start());
  v.Keys("h");
  EXPECT_FALSE(v.Loop());
  for (int row = 2; row <= 24; ++row) {
    EXPECT_EQ(v.Bytes(row).find('\xB1'), std::string::npos) << v.Text(row);
    EXPECT_EQ(v.Bytes(row)[0], ' ');
    EXPECT_EQ(v.Bytes(row)[79], ' ');
  }
}

// A resize while the window is open: the page of the new height beneath, the window over it,
// and closing it leaves that page.
TEST(HelpWindow, FollowsAResize) {
  TestBook book = HelpBook();
  HeadlessViewer plain(book);
  ASSERT_TRUE(plain.StartOnPage());
  plain.backend.Resize(30);
  EXPECT_FALSE(plain.Loop());

  HeadlessViewer open(book);
  ASSERT_TRUE(open.StartOnPage());
  open.Keys("h");
  open.backend.Resize(30);
  EXPECT_FALSE(open.Loop());
  EXPECT_EQ(open.con.WindowDepth(), 1);
  EXPECT_EQ(open.Bytes(29).substr(1, 1), "\xC0");  // the frame's corner on the new row 29
  EXPECT_EQ(open.Bytes(30), plain.Bytes(30));

  HeadlessViewer closed(book);
  ASSERT_TRUE(closed.StartOnPage());
  closed.Keys("h");
  closed.backend.Resize(30);
  closed.Keys("\x1B");
  EXPECT_FALSE(closed.Loop());
  EXPECT_EQ(DumpScreen(closed.con), DumpScreen(plain.con));
}

}  // namespace
}  // namespace bv::testing
