// Whole screens of the viewer, kept as readable expected screens in tests/viewer/golden.
#include <gtest/gtest.h>

#include "tests/support/golden.h"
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

TEST(GoldenScreen, FirstPage) {
  TestBook book = SampleBook();
  HeadlessViewer v(book);
  ASSERT_TRUE(v.StartOnPage());
  ExpectScreen(v.con, kGolden + "first_page.screen");
}

TEST(GoldenScreen, ScrolledSidewaysThenDown) {
  TestBook book = SampleBook();
  HeadlessViewer v(book);
  ASSERT_TRUE(v.StartOnPage());
  v.Keys("\t").Ext(scan::kLeft, 5).Ext(scan::kDown);
  EXPECT_FALSE(v.Loop());
  ExpectScreen(v.con, kGolden + "sideways.screen");
}

TEST(GoldenScreen, LastPage) {
  TestBook book = SampleBook();
  HeadlessViewer v(book);
  ASSERT_TRUE(v.StartOnPage());
  v.Ext(scan::kEnd);
  EXPECT_FALSE(v.Loop());
  ExpectScreen(v.con, kGolden + "last_page.screen");
}

TEST(GoldenScreen, AltC) {
  TestBook book = SampleBook();
  HeadlessViewer v(book);
  ASSERT_TRUE(v.StartOnPage());
  v.Ext(scan::kAltC);
  EXPECT_FALSE(v.Loop());
  ExpectScreen(v.con, kGolden + "alt_c.screen");
}

TEST(GoldenScreen, Monochrome) {
  TestBook book = SampleBook();
  HeadlessViewer v(book, {.colour = false});
  ASSERT_TRUE(v.StartOnPage());
  ExpectScreen(v.con, kGolden + "monochrome.screen");
}

TEST(GoldenScreen, InfoWindowAndThePageAfterIt) {
  TestBook book = SampleBook();
  HeadlessViewer v(book);
  ASSERT_TRUE(v.StartOnPage());
  v.Ext(scan::kDown);
  EXPECT_FALSE(v.Loop());
  const std::string before = DumpScreen(v.con);

  HeadlessViewer w(book);
  ASSERT_TRUE(w.StartOnPage());
  w.Ext(scan::kDown).Keys("i");
  EXPECT_FALSE(w.Loop());  // the keys run out while the window waits
  ExpectScreen(w.con, kGolden + "info_window.screen");

  HeadlessViewer x(book);
  ASSERT_TRUE(x.StartOnPage());
  x.Ext(scan::kDown).Keys("I").Ext(scan::kPgDn);  // an extended key closes it and does no more
  EXPECT_FALSE(x.Loop());
  EXPECT_EQ(DumpScreen(x.con), before);
  EXPECT_EQ(x.ctx.view.first_line, 2);
  EXPECT_EQ(x.con.WindowDepth(), 0);
}

// No credit lines: the framed window, empty.
TEST(GoldenScreen, InfoWindowWithoutCredits) {
  TestBook book = SampleBook();
  book.Set(book::offset::kCreditCount, 0);
  HeadlessViewer v(book);
  ASSERT_TRUE(v.StartOnPage());
  v.Keys("i");
  EXPECT_FALSE(v.Loop());
  ExpectScreen(v.con, kGolden + "info_no_credits.screen");
}

// On a monochrome screen the window is light grey on black, over emphasis of other colours.
TEST(GoldenScreen, InfoWindowMonochrome) {
  TestBook book = SampleBook();
  HeadlessViewer v(book, {.colour = false});
  ASSERT_TRUE(v.StartOnPage());
  v.Keys("i");
  EXPECT_FALSE(v.Loop());
  ExpectScreen(v.con, kGolden + "info_window_monochrome.screen");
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

TEST(GoldenScreen, QuitQuestion) {
  TestBook book;
  book.Title("One section").NumberedLines(40).Section("All of it", 1);
  HeadlessViewer v(book);
  ASSERT_TRUE(v.Start());
  v.Keys("\x1B");
  EXPECT_FALSE(v.Loop());
  ExpectScreen(v.con, kGolden + "quit_question.screen");
}

// A resize while the quit question waits: the page and bars for the new height at once, the
// question again on the new bottom row with the cursor on its "Y".
TEST(GoldenScreen, QuitQuestionResized) {
  TestBook book;
  book.Title("One section").NumberedLines(40).Section("All of it", 1);
  HeadlessViewer v(book);
  ASSERT_TRUE(v.Start());
  v.Keys("\x1B");
  v.backend.Resize(20);
  EXPECT_FALSE(v.Loop());
  ExpectScreen(v.con, kGolden + "quit_question_rows_20.screen");
}

TEST(GoldenScreen, EmptyBook) {
  TestBook book;
  book.Title("Nothing here").Rights(0);
  HeadlessViewer v(book);
  ASSERT_TRUE(v.Start());
  ExpectScreen(v.con, kGolden + "empty_book.screen");
}

TEST(GoldenScreen, FortyThreeRows) {
  TestBook book = SampleBook();
  HeadlessViewer v(book, {.rows = 43});
  ASSERT_TRUE(v.StartOnPage());
  v.Ext(scan::kPgDn);  // a page step of 40 lines
  EXPECT_FALSE(v.Loop());
  EXPECT_EQ(v.ctx.view.first_line, 41);
  ExpectScreen(v.con, kGolden + "rows_43.screen");
}

TEST(GoldenScreen, OneRow) {
  TestBook book = SampleBook();
  HeadlessViewer v(book, {.rows = 1});
  ASSERT_TRUE(v.StartOnPage());
  v.Ext(scan::kPgDn).Ext(scan::kDown).Keys(" ").Ext(scan::kUp).Ext(scan::kPgUp);
  v.Ext(scan::kEnd).Ext(scan::kAltC).Ext(scan::kRight).Keys("i").Keys("x");
  EXPECT_FALSE(v.Loop());
  ExpectScreen(v.con, kGolden + "rows_1.screen");
}

// The terminal grows and shrinks while the page is shown, and while the info window is open.
TEST(GoldenScreen, Resized) {
  TestBook book = SampleBook();
  HeadlessViewer v(book);
  ASSERT_TRUE(v.StartOnPage());
  v.Ext(scan::kDown);
  v.backend.Resize(43);
  v.Keys("i");
  v.backend.Resize(30);
  v.Keys("x");  // closes the window: the page is drawn again for 30 rows
  EXPECT_FALSE(v.Loop());
  EXPECT_EQ(v.ctx.view.screen_rows, 30);
  ExpectScreen(v.con, kGolden + "resized_30.screen");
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
