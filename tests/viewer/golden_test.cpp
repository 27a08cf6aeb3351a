// SPDX-License-Identifier: MIT
// Whole screens of the viewer, kept as readable expected screens in tests/viewer/golden.
#include <gtest/gtest.h>

#include "tests/support/golden.h"
#include "tests/support/key_script.h"
#include "tests/viewer/golden_screen.h"
#include "tests/viewer/headless_viewer.h"
#include "viewer/info.h"

namespace bv::testing {
namespace {

namespace scan = console::scan;

const std::string kGolden = "tests/viewer/golden/";

// A small book with what a page can hold: sections, emphasis, a frame of run lines, tabs, a
// screen-only line, a program link and a line too long for the screen.
TestBook SampleBook() {
  TestBook book;
  book.Title("The Sample Guide").Scheme(3).Rights(3);
  book.Line("");
  book.Line(
      "\x06"
      "Welcome"
      "\x05"
      " to the "
      "\x10"
      "sample"
      "\x11"
      " guide.");
  book.Line(std::string("\x1B\x1E\xDA\x01\x1E\xC4\x30\x1E\xBF\x01", 10));
  book.Line(
      std::string("\x1B\x1E\xB3\x01\x1E \x08\x1F"
                  "F\x01\x1E \x27\x1E\xB3\x01",
                  16));
  book.Line(std::string("\x1B\x1E\xC0\x01\x1E\xC4\x30\x1E\xD9\x01", 10));
  book.Line("Keys:\tPgDn\tPgUp\tHome\tEnd");
  book.Line("-C-This line is for the screen only.");
  book.Line("[Xdemo.exe]Press X to run the demonstration.");
  book.Line("A line that is much too long for one screen row of eighty columns, so it is cut off.");
  book.Line(
      "\x03"
      "A warning that is never switched off");
  for (int i = 11; i <= 60; ++i) book.Line("Line " + std::to_string(i) + " of the sample.");
  book.Section("Getting started", 1).Section("Reading", 20).Section("Colours", 45);
  book.Credit("The Sample Guide").Credit("").Credit("written for the tests of the viewer");
  return book;
}

TestBook SampleBookWithoutCredits() {
  TestBook book = SampleBook();
  book.Set(book::offset::kCreditCount, 0);
  return book;
}

TestBook OneSectionBook() {
  TestBook book;
  book.Title("One section").NumberedLines(40).Section("All of it", 1);
  return book;
}

TestBook EmptyBook() {
  TestBook book;
  book.Title("Nothing here").Rights(0);
  return book;
}

TEST_P(GoldenScreenTest, MatchesItsGolden) {
  const GoldenScreen& c = GetParam();
  TestBook book = c.book();
  HeadlessViewer v(book, c.options);
  ASSERT_TRUE(v.StartOnPage());
  if (!c.keys.empty()) {
    Queue(v.backend, c.keys);
    EXPECT_FALSE(v.Loop());  // the keys run out while the viewer waits for the next
  }
  EXPECT_EQ(v.ctx.view.screen_rows, RowsAfter(c.options.rows, c.keys));
  if (c.first_line) {
    EXPECT_EQ(v.ctx.view.first_line, *c.first_line);
  }
  ExpectScreen(v.con, kGolden + c.golden + ".screen");
}

INSTANTIATE_TEST_SUITE_P(
    Reading, GoldenScreenTest,
    ::testing::Values(
        GoldenScreen{.golden = "first_page", .book = SampleBook},
        GoldenScreen{.golden = "sideways",
                     .book = SampleBook,
                     .keys = {Chars{"\t"}, Scan{scan::kLeft, 5}, Scan{scan::kDown}}},
        GoldenScreen{.golden = "last_page", .book = SampleBook, .keys = {Scan{scan::kEnd}}},
        GoldenScreen{.golden = "alt_c", .book = SampleBook, .keys = {Scan{scan::kAltC}}},
        GoldenScreen{.golden = "monochrome", .book = SampleBook, .options = {.colour = false}},
        GoldenScreen{
            .golden = "info_window", .book = SampleBook, .keys = {Scan{scan::kDown}, Chars{"i"}}},
        // No credit lines: the framed window, empty.
        GoldenScreen{
            .golden = "info_no_credits", .book = SampleBookWithoutCredits, .keys = {Chars{"i"}}},
        // On a monochrome screen the window is light grey on black, over emphasis of other
        // colours.
        GoldenScreen{.golden = "info_window_monochrome",
                     .book = SampleBook,
                     .options = {.colour = false},
                     .keys = {Chars{"i"}}},
        GoldenScreen{.golden = "quit_question", .book = OneSectionBook, .keys = {Chars{"\x1B"}}},
        // A resize while the quit question waits: the page and bars for the new height at once,
        // the question again on the new bottom row with the cursor on its "Y".
        GoldenScreen{.golden = "quit_question_rows_20",
                     .book = OneSectionBook,
                     .keys = {Chars{"\x1B"}, ResizeTo{20}}},
        GoldenScreen{.golden = "empty_book", .book = EmptyBook},
        // A page step of 40 lines.
        GoldenScreen{.golden = "rows_43",
                     .book = SampleBook,
                     .options = {.rows = 43},
                     .keys = {Scan{scan::kPgDn}},
                     .first_line = 41},
        GoldenScreen{.golden = "rows_1",
                     .book = SampleBook,
                     .options = {.rows = 1},
                     .keys = {Scan{scan::kPgDn}, Scan{scan::kDown}, Chars{" "}, Scan{scan::kUp},
                              Scan{scan::kPgUp}, Scan{scan::kEnd}, Scan{scan::kAltC},
                              Scan{scan::kRight}, Chars{"i"}, Chars{"x"}}},
        // The terminal grows and shrinks while the page is shown, and while the info window is
        // open; "x" closes the window, and the page is drawn again for 30 rows.
        GoldenScreen{
            .golden = "resized_30",
            .book = SampleBook,
            .keys = {Scan{scan::kDown}, ResizeTo{43}, Chars{"i"}, ResizeTo{30}, Chars{"x"}}}),
    GoldenName);

// An extended key closes the info window and does no more: the page is the one it covered.
TEST(InfoWindow, AnExtendedKeyClosesItAndDoesNoMore) {
  TestBook book = SampleBook();
  HeadlessViewer v(book);
  ASSERT_TRUE(v.StartOnPage());
  v.Ext(scan::kDown);
  EXPECT_FALSE(v.Loop());
  const std::string before = DumpScreen(v.con);

  HeadlessViewer x(book);
  ASSERT_TRUE(x.StartOnPage());
  x.Ext(scan::kDown).Keys("I").Ext(scan::kPgDn);
  EXPECT_FALSE(x.Loop());
  EXPECT_EQ(DumpScreen(x.con), before);
  EXPECT_EQ(x.ctx.view.first_line, 2);
  EXPECT_EQ(x.con.WindowDepth(), 0);
}

// Credit lines are centred between columns 10 and 70, an odd spare column on the right.
TEST(InfoWindow, CreditsAreCentred) {
  struct Case {
    int length;
    int first_column;
  };
  for (const Case& c : {Case{58, 11}, Case{10, 35}, Case{11, 35}, Case{1, 40}}) {
    TestBook book;
    book.NumberedLines(30).Credit(std::string(static_cast<std::size_t>(c.length), '#'));
    HeadlessViewer v(book);
    ASSERT_TRUE(v.Start());
    v.Keys("i");
    EXPECT_FALSE(v.Loop());
    const std::string row = v.Bytes(8);
    EXPECT_EQ(row.find('#'), static_cast<std::size_t>(c.first_column - 1)) << c.length;
    EXPECT_EQ(row.rfind('#'), static_cast<std::size_t>(c.first_column + c.length - 2)) << c.length;
  }
}

TEST(Resize, EachStepFollowsTheTerminal) {
  TestBook book = SampleBook();
  HeadlessViewer v(book);
  ASSERT_TRUE(v.StartOnPage());
  v.backend.Resize(43);
  v.Keys("z");
  v.backend.Resize(2);
  v.Ext(scan::kDown).Ext(scan::kPgDn).Ext(scan::kEnd);
  v.backend.Resize(50);
  EXPECT_FALSE(v.Loop());
  EXPECT_EQ(v.ctx.view.screen_rows, 50);
  EXPECT_EQ(v.Bytes(50).substr(0, 4), " L: ");
  EXPECT_EQ(v.Bytes(2).substr(5, 8), "Line 60 ");  // End on two rows left the last line on top
}

}  // namespace
}  // namespace bv::testing
