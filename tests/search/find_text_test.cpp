// SPDX-License-Identifier: MIT
#include "search/find_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <numeric>
#include <ostream>
#include <string>
#include <vector>

#include "core/bars.h"
#include "core/renderer.h"
#include "tests/support/golden.h"
#include "tests/viewer/headless_viewer.h"

namespace bv::search {
namespace {

using namespace std::chrono_literals;
using testing::ColumnsWithAttr;
using testing::ExpectScreen;
using testing::HeadlessViewer;
using testing::RowText;
using testing::TestBook;

// Drives FindText on a headless viewer over a small generated book. A test queues the keys first,
// since the call reads them as it runs, and then checks the search state, the view, the marked
// cells and the bottom rows that the recorder kept. Find goes through the questions; Repeat asks
// nothing and works from the state that a search, or PrepareRepeat, left in ctx.search. Messages
// that are gone when the call returns are looked up in the recorded rows, and pauses are measured
// on the back end's clock. A hit leaves resume_line one past the line it was found on, which is
// how most tests name the hit.
std::vector<int> Columns(int first, int last) {
  std::vector<int> columns(static_cast<std::size_t>(last - first + 1));
  std::iota(columns.begin(), columns.end(), first);
  return columns;
}

// A failure message as it stands on the cleared bottom row.
std::string Centred(const std::string& message) {
  // The odd blank goes to the right: a message of 29 characters gets (80 - 29) / 2 = 25 blanks
  // before it and 26 after. The message must not be longer than 80 characters, as the subtraction
  // is unsigned.
  std::string row(80, ' ');
  row.replace((80 - message.size()) / 2, message.size(), message);
  return row;
}

// The screen's characters and attributes, without the (hidden) cursor.
std::string Cells(const HeadlessViewer& viewer) {
  // The dump's first line is cut off, and the newline that ends it stays in front. Two results
  // compare equal only if each cell agrees in both character and attribute.
  const std::string dump = testing::DumpScreen(viewer.con);
  return dump.substr(dump.find('\n'));
}

// Looks through the frames recorded since the list was last cleared, so a message that has already
// been overwritten still counts. Whole rows are compared, so the expected row needs its blanks
// too, as Centred supplies them.
bool Shown(const HeadlessViewer& viewer, const std::string& row) {
  const auto& rows = viewer.recorder.bottom_rows;
  return std::find(rows.begin(), rows.end(), row) != rows.end();
}

// Types the text and answers the global or local question.
void Find(HeadlessViewer& viewer, const std::string& text, char range = '\r') {
  // The first Enter ends the text and the next key answers the question. The default answer, a
  // second Enter, takes the choice that the question offers.
  viewer.Keys(text + "\r" + range);
  FindText(viewer.ctx, SearchKind::kSearch);
}

// No keys are queued: the text, the range and the place to go on from all come from ctx.search.
void Repeat(HeadlessViewer& viewer) {
  FindText(viewer.ctx, SearchKind::kRepeat);
}

// The state an earlier F leaves for a repeat.
void PrepareRepeat(HeadlessViewer& viewer, const std::string& text, bool global, int first,
                   int last) {
  // The key has to be the text in capitals, because the matching compares capitals with it.
  // Setting the text alone would leave the repeat looking for the old key.
  auto& s = viewer.ctx.search;
  s.text = text;
  s.key = console::UpperCase(text);
  s.global = global;
  s.range_first = first;
  s.range_last = last;
  // A repeat begins reading at resume_line, so this makes it cover the range from its first line.
  s.resume_line = first;
}

TestBook NumberedBook() {
  TestBook book;
  book.NumberedLines(300);
  return book;
}

// A screen-only line and a link line, whose prefixes the page does not show.
TestBook PrefixedBook() {
  TestBook book;
  book.Line("-C-Chapter one, shown only on the screen").Line("[X:prog.exe]Run the program");
  return book;
}

struct HitCase {
  const char* name;  // also the golden's stem, where the row has one
  TestBook (*book)();
  const char* text;
  int hit_line;
  int first_line;  // of the page
  int mark_row;
  bool golden;
};

// A failing row is named by its name (its golden's), not by the bytes of its parameter.
void PrintTo(const HitCase& c, std::ostream* out) {
  *out << c.name;
}

class HitTest : public ::testing::TestWithParam<HitCase> {};

TEST_P(HitTest, HitStandsOnRowTwelveOrHigherNearTheStartWithItsCharactersMarked) {
  const HitCase& c = GetParam();
  TestBook book = c.book();
  HeadlessViewer viewer(book, {.recording = true});
  viewer.Start();
  // The marks are found by their attribute alone. If the page used the same one, each of its
  // columns would count as marked.
  ASSERT_NE(viewer.ctx.scheme.page, viewer.ctx.view.found_attr);
  Find(viewer, c.text);
  EXPECT_EQ(viewer.ctx.view.first_line, c.first_line);
  EXPECT_EQ(viewer.ctx.view.top_line, c.first_line - 1);
  // One past the hit, so that a repeat does not find the same line again.
  EXPECT_EQ(viewer.ctx.search.resume_line, c.hit_line + 1);
  EXPECT_TRUE(viewer.ctx.view.enter_repeats);
  // The shown text stands from column 6 (margin 5); the mark covers the typed text.
  const int length = static_cast<int>(std::string(c.text).size());
  EXPECT_EQ(ColumnsWithAttr(viewer.con, c.mark_row, viewer.ctx.view.found_attr),
            Columns(6, 5 + length));
  if (c.golden) ExpectScreen(viewer.con, std::string("tests/search/golden/") + c.name + ".txt");
}

INSTANTIATE_TEST_SUITE_P(
    Rows, HitTest,
    ::testing::Values(HitCase{"hit_line5", NumberedBook, "line 5", 5, 1, 6, true},
                      HitCase{"hit_line11", NumberedBook, "LINE 11", 11, 1, 12, false},
                      HitCase{"hit_line200", NumberedBook, "lInE 200", 200, 190, 12, true},
                      // Screen-only and link lines are marked on their shown text.
                      HitCase{"prefix_chapter", PrefixedBook, "chapter", 1, 1, 2, true},
                      HitCase{"prefix_run", PrefixedBook, "run", 2, 1, 3, true}),
    [](const auto& test_info) { return std::string(test_info.param.name); });

// Where the marks go on lines whose characters do not stand at margin + position.
struct MarkCase {
  const char* name;
  std::string line;  // stored bytes
  int margin;
  // Columns the page is scrolled to the right; a character's screen column is lower by this much.
  int column_offset;
  const char* text;
  std::vector<int> columns;
};

class MarkTest : public ::testing::TestWithParam<MarkCase> {};

TEST_P(MarkTest, MarksTheCharactersWhereThePageShowsThem) {
  const MarkCase& c = GetParam();
  TestBook book;
  book.Margin(c.margin).Line("first").Line(c.line);
  HeadlessViewer viewer(book, {.recording = true});
  viewer.Start();
  viewer.ctx.view.column_offset = c.column_offset;
  Find(viewer, c.text);
  // Checked before the marks, because the case that expects no marked columns would otherwise pass
  // without any hit.
  ASSERT_EQ(viewer.ctx.search.resume_line, 3) << "no hit";
  EXPECT_EQ(ColumnsWithAttr(viewer.con, 3, viewer.ctx.view.found_attr), c.columns);
}

// With margin 5 the first shown character stands in column 6. Prefixes, colour switches and the
// hidden mark take no column, while the tab takes eight, so "abc" after it starts in column 14.
// Scrolling by 3 moves "ab" from 6 and 7 to 3 and 4. At the right edge 74 x's end in column 79, so
// of "xabc" only 79 and 80 are on the screen. Text inside a hidden prefix is still a hit, but
// nothing is marked.
INSTANTIATE_TEST_SUITE_P(
    Lines, MarkTest,
    ::testing::Values(
        MarkCase{"Ordinary", "Chapter one", 5, 0, "chap", Columns(6, 9)},
        MarkCase{"ScreenOnly", "-C-Chapter one", 5, 0, "chap", Columns(6, 9)},
        MarkCase{"LinkPrefix", "[X:prog]Run it", 5, 0, "run", Columns(6, 8)},
        MarkCase{"InsideTheHiddenPrefix", "[X:prog]Run it", 5, 0, "prog", {}},
        // The page hides a link prefix up to its first "]", even one right after "[X".
        MarkCase{"LinkWithoutName", "[X]Run it", 5, 0, "run", Columns(6, 8)},
        MarkCase{"LinkWithoutNameAndALaterBracket", "[X]Run] it", 5, 0, "it", Columns(11, 12)},
        MarkCase{"AfterTab", "\tabc", 5, 0, "abc", Columns(14, 16)},
        MarkCase{"AfterColourSwitches",
                 "ab\x06"
                 "cd\x05"
                 "ef",
                 5, 0, "cdef", Columns(8, 11)},
        MarkCase{"AfterHiddenMark", "a~bc", 5, 0, "bc", Columns(7, 8)},
        MarkCase{"RunLine", std::string("\x00-\x05X\x03", 5), 5, 0, "xxx", Columns(6, 8)},
        MarkCase{"Scrolled", "abcdef", 5, 3, "ab", {3, 4}},
        MarkCase{"ScrolledPastTheHitStart", "abcdef", 5, 7, "bcde", {2, 3}},
        MarkCase{"ScrolledRunLine", std::string("\x00-\x05X\x03", 5), 5, 4, "-x", {2}},
        MarkCase{"AtTheRightEdge", std::string(74, 'x') + "abc", 5, 0, "xabc", {79, 80}}),
    [](const auto& test_info) { return std::string(test_info.param.name); });

// The two flags choose the wording: global or local from the range, and "Repeat" when the search
// came from a repeat instead of the questions.
struct FailureCase {
  bool global;
  bool repeat;
  const char* message;
};

class FailureTest : public ::testing::TestWithParam<FailureCase> {};

TEST_P(FailureTest, MessageStandsForOneAndAHalfSecondsAndThePageStays) {
  const FailureCase& c = GetParam();
  TestBook book;
  book.NumberedLines(60);
  HeadlessViewer viewer(book, {.recording = true});
  viewer.Start();
  viewer.ctx.view.SetFirstLine(20);
  const auto start = viewer.backend.Now();
  if (c.repeat) {
    // The range is the whole book even for the local case, since only the global flag decides
    // which message appears.
    PrepareRepeat(viewer, "absent", c.global, 1, 60);
    Repeat(viewer);
  } else {
    Find(viewer, "absent", c.global ? 'g' : 'l');
  }
  // By now the legend is back on the bottom row, so the message can only be found among the
  // recorded frames.
  EXPECT_TRUE(Shown(viewer, Centred(c.message)));
  // Exact equality holds because the pause is all that moves this clock; the scan itself adds
  // nothing.
  EXPECT_EQ(viewer.backend.Now() - start, 1500ms);
  EXPECT_EQ(viewer.ctx.view.first_line, 20);
  EXPECT_EQ(RowText(viewer.con, 25).substr(0, 4), " L: ");
}

INSTANTIATE_TEST_SUITE_P(
    Messages, FailureTest,
    ::testing::Values(FailureCase{true, false, "- Global search unsuccessful -"},
                      FailureCase{false, false, "- Local search unsuccessful -"},
                      FailureCase{true, true, "- Repeat (global) search unsuccessful -"},
                      FailureCase{false, true, "- Repeat (local) search unsuccessful -"}));

// The message stands for its 1.5 s unless a key comes first: that key ends it at once and then
// does what it does. A resize meanwhile does not end it.
TEST(FindText, AKeyEndsTheFailureMessageEarlyAndThenActs) {
  struct Case {
    const char* name;
    bool resize;
    bool key;
    std::chrono::milliseconds paused;
    int first_line;
  };
  const Case cases[] = {
      {"a key", false, true, 0ms, 2},
      {"a resize, then a key", true, true, 0ms, 2},
      {"a resize alone", true, false, 1500ms, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestBook book;
    book.NumberedLines(60);
    HeadlessViewer viewer(book, {.recording = true});
    viewer.Start();
    // F opens the search, the first Enter ends the text and the second accepts the global search.
    // The resize and the Down key are queued behind these, so they arrive while the message
    // stands.
    viewer.Keys("fabsent\r\r");
    if (c.resize) viewer.backend.Resize(30);
    if (c.key) viewer.backend.Extended(console::scan::kDown);
    const auto start = viewer.backend.Now();
    // The script holds no key that quits, so the loop runs until the input is used up and leaves
    // by InputClosed. The checks below look at the state at that moment.
    try {
      viewer::CommandLoop(viewer.ctx);
    } catch (const console::InputClosed&) {
    }
    EXPECT_TRUE(Shown(viewer, Centred("- Global search unsuccessful -")));
    if (c.resize) {  // drawn again on the new bottom row, over the page of the new height
      ASSERT_TRUE(viewer.recorder.after_resize);
      EXPECT_EQ(viewer.recorder.after_resize->Row(30), Centred("- Global search unsuccessful -"));
    }
    EXPECT_EQ(viewer.backend.Now() - start, c.paused);
    EXPECT_EQ(viewer.ctx.view.first_line, c.first_line);
    // The row is taken from the console, as a resize has made the bottom row 30 instead of 25.
    EXPECT_EQ(RowText(viewer.con, viewer.con.Rows()).substr(0, 4), " L: ");
  }
}

TEST(FindText, EmptyTextIsNeverFound) {
  TestBook book;
  book.NumberedLines(30);
  HeadlessViewer viewer(book, {.recording = true});
  viewer.Start();
  Find(viewer, "");
  EXPECT_TRUE(Shown(viewer, Centred("- Global search unsuccessful -")));
  EXPECT_EQ(viewer.ctx.view.first_line, 1);
  // Without a hit resume_line keeps its starting value of 0.
  EXPECT_EQ(viewer.ctx.search.resume_line, 0);
  // The scan ran over the whole range.
  EXPECT_EQ(viewer.ctx.search.search_line, 31);
}

TEST(FindText, MatchingIgnoresTheCaseOfAToZOnly) {
  TestBook book;
  book.Line(
          "\x8e"
          "bc")
      .Line(
          "\x84"
          "Bc")
      .Line("aBC");
  HeadlessViewer viewer(book, {.recording = true});
  viewer.Start();
  // The editor takes only 20h-7Dh, so a text with 84h is set as a repeat would find it.
  PrepareRepeat(viewer,
                "\x84"
                "bC",
                true, 1, 3);
  Repeat(viewer);
  EXPECT_EQ(viewer.ctx.search.resume_line, 3);  // line 2, not the capital 8Eh of line 1
  Find(viewer, "abc");
  EXPECT_EQ(viewer.ctx.search.resume_line, 4);
}

TEST(FindText, RepeatGoesOnAfterTheLastHitAndFailsAfterTheLastLine) {
  TestBook book;
  book.NumberedLines(2).Line("target one").NumberedLines(6).Line("the target");
  HeadlessViewer viewer(book, {.recording = true});
  viewer.Start();
  Find(viewer, "target");
  EXPECT_EQ(viewer.ctx.search.resume_line, 4);
  Repeat(viewer);
  EXPECT_EQ(viewer.ctx.search.resume_line, 11);
  EXPECT_EQ(ColumnsWithAttr(viewer.con, 11, viewer.ctx.view.found_attr), Columns(10, 15));
  // Drops the rows of the two successful searches, so that what is found below belongs to the
  // failing repeat.
  viewer.recorder.bottom_rows.clear();
  // While the message stands, the page keeps its marks: nothing has redrawn it.
  int pauses = 0;
  // Runs as the pause begins, the one moment at which the message and the old marks are both on
  // the screen.
  viewer.recorder.on_sleep = [&] {
    ++pauses;
    ExpectScreen(viewer.con, "tests/search/golden/repeat_after_last_hit.txt");
  };
  const auto start = viewer.backend.Now();
  Repeat(viewer);
  // Proves that the callback ran; without a pause the golden would never have been compared.
  EXPECT_EQ(pauses, 1);
  EXPECT_EQ(viewer.backend.Now() - start, 1500ms);
  EXPECT_TRUE(Shown(viewer, Centred("- Repeat (global) search unsuccessful -")));
  // A failed repeat leaves the place where it is, past the last line, so it does not wrap round to
  // the first hit.
  EXPECT_EQ(viewer.ctx.search.resume_line, 11);
  EXPECT_EQ(viewer.ctx.view.first_line, 1);
  EXPECT_EQ(RowText(viewer.con, 25).substr(0, 4), " L: ");
}

TEST(FindText, RepeatFromBeforeALocalRangeStartsAtTheRange) {
  TestBook book;
  book.NumberedLines(100).SectionStart(1).SectionStart(30).SectionStart(60);
  HeadlessViewer viewer(book, {.recording = true});
  viewer.Start();
  Find(viewer, "5", 'L');  // section 1-29: line 5
  ASSERT_EQ(viewer.ctx.search.resume_line, 6);
  // Esc at the question, on a page in section 60-100, sets the range but keeps ResumeLine.
  viewer.ctx.view.SetFirstLine(70);
  viewer.Keys("5\r\x1b");
  FindText(viewer.ctx, SearchKind::kSearch);
  // Both values are needed for the case to mean anything: the range now starts at 60 while the
  // place to go on from is still 6, outside it.
  ASSERT_EQ(viewer.ctx.search.range_first, 60);
  ASSERT_EQ(viewer.ctx.search.resume_line, 6);
  // The scan has to start at the later of resume_line and range_first, here 60.
  Repeat(viewer);
  // Line 65, not line 15 of another section.
  EXPECT_EQ(viewer.ctx.search.resume_line, 66);
  EXPECT_EQ(viewer.ctx.view.first_line, 55);
  EXPECT_EQ(ColumnsWithAttr(viewer.con, 12, viewer.ctx.view.found_attr), Columns(12, 12));
}

TEST(FindText, TheFieldForTheTextTakes37Characters) {
  // 40 characters, three more than the field takes; the 37 that are kept end with the capital A.
  const std::string typed = "abcdefghijklmnopqrstuvwxyz0123456789ABCD";
  const std::string kept = typed.substr(0, 37);
  TestBook book;
  // The hyphen stands where the 38th typed character would be, so the line matches only if the
  // text was really cut to 37.
  book.Line("first").Line(kept + "-");
  HeadlessViewer viewer(book, {.recording = true});
  viewer.Start();
  // Taken before the search, which writes its question over this row.
  const std::string legend = RowText(viewer.con, 25);
  Find(viewer, typed);
  EXPECT_EQ(viewer.ctx.search.text, kept);
  EXPECT_EQ(viewer.ctx.search.resume_line, 3);
  EXPECT_EQ(ColumnsWithAttr(viewer.con, 3, viewer.ctx.view.found_attr), Columns(6, 42));
  // As the last key was typed, the field held the 37 characters in columns 16 to 52, and the
  // rest of the row still showed the legend.
  const auto& rows = viewer.recorder.bottom_rows;
  // Searched from the back, because the prompt is recorded again as the field fills and the last
  // such frame shows it full. The prompt is 15 characters long, so the field starts at index 15,
  // column 16.
  const auto asked = std::find_if(rows.rbegin(), rows.rend(), [](const std::string& row) {
    return row.starts_with(" Text to find: ");
  });
  ASSERT_NE(asked, rows.rend());
  EXPECT_EQ(asked->substr(15, 37), kept);
  EXPECT_EQ(asked->substr(52), legend.substr(52));
}

struct RangeCase {
  const char* name;
  bool sections;
  const char* text;
  int range_first, range_last;
  int hit_line;  // 0: none
};

class LocalRangeTest : public ::testing::TestWithParam<RangeCase> {};

TEST_P(LocalRangeTest, LocalSearchScansTheCurrentSection) {
  const RangeCase& c = GetParam();
  TestBook book;
  book.NumberedLines(100);
  if (c.sections) book.SectionStart(30).SectionStart(60);
  HeadlessViewer viewer(book, {.recording = true});
  viewer.Start();
  Find(viewer, c.text, 'L');
  EXPECT_FALSE(viewer.ctx.search.global);
  EXPECT_EQ(viewer.ctx.search.range_first, c.range_first);
  EXPECT_EQ(viewer.ctx.search.range_last, c.range_last);
  // A miss has to be told apart here: 0 + 1 would ask for 1, while resume_line stays at 0.
  EXPECT_EQ(viewer.ctx.search.resume_line, c.hit_line == 0 ? 0 : c.hit_line + 1);
  if (c.hit_line == 0) {
    EXPECT_TRUE(Shown(viewer, Centred("- Local search unsuccessful -")));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Ranges, LocalRangeTest,
    ::testing::Values(RangeCase{"BeforeTheFirstSection", true, "line 5", 30, 59, 50},
                      RangeCase{"NothingInTheSection", true, "line 7", 30, 59, 0},
                      RangeCase{"NoSections", false, "line 5", 1, 100, 5}),
    [](const auto& test_info) { return std::string(test_info.param.name); });

TEST(FindText, LocalRepeatKeepsTheSectionOfItsSearch) {
  TestBook book;
  book.NumberedLines(100).SectionStart(30).SectionStart(60);
  HeadlessViewer viewer(book, {.recording = true});
  viewer.Start();
  Find(viewer, "5", 'L');  // section 30-59: line 35
  EXPECT_EQ(viewer.ctx.search.resume_line, 36);
  viewer.ctx.view.SetFirstLine(70);  // now in section 60-100
  Repeat(viewer);
  EXPECT_EQ(viewer.ctx.search.resume_line, 46);
  EXPECT_EQ(viewer.ctx.search.range_first, 30);
  EXPECT_EQ(viewer.ctx.search.range_last, 59);
}

TEST(FindText, ProgressEveryEightiethLine) {
  TestBook book;
  book.NumberedLines(400);
  HeadlessViewer viewer(book, {.recording = true});
  viewer.Start();
  // Start-up has recorded frames of its own; they are dropped before the search.
  viewer.recorder.bottom_rows.clear();
  Find(viewer, "absent");
  std::vector<std::string> progress;
  for (const std::string& row : viewer.recorder.bottom_rows) {
    // The prompt, the question and the failure message are recorded as well and are passed over.
    if (!row.starts_with(" Searching (")) continue;
    EXPECT_EQ(row.substr(16, 2), ") ");
    const std::string shown = row.substr(12, 4);
    // Several frames may show the same figure, so only a change is noted. The figure is four
    // characters wide, from index 12, just after the opening bracket.
    if (progress.empty() || progress.back() != shown) progress.push_back(shown);
  }
  EXPECT_EQ(progress, (std::vector<std::string>{"    ", " 20%", " 40%", " 60%", " 80%", "100%"}));
}

// Every way out by Esc, from a state left by an earlier search.
struct EscCase {
  const char* name;
  std::string keys;  // after F
  std::string text;
  bool enter_repeats;
  int range_last;
  int first_line;
  int resume_line;
};

class EscTest : public ::testing::TestWithParam<EscCase> {};

TEST_P(EscTest, LeavesTheStateAsDescribed) {
  const EscCase& c = GetParam();
  TestBook book;
  book.NumberedLines(400);
  HeadlessViewer viewer(book, {.recording = true});
  viewer.Start();
  auto& s = viewer.ctx.search;
  s.text = "old";
  s.key = "OLD";
  s.resume_line = 5;
  viewer.ctx.view.enter_repeats = true;
  const auto start = viewer.backend.Now();
  viewer.Keys(c.keys);
  FindText(viewer.ctx, SearchKind::kSearch);
  // Each key was read, including the last: none is left over to act as a command afterwards.
  EXPECT_TRUE(viewer.backend.ScriptDone());
  EXPECT_EQ(s.text, c.text);
  EXPECT_EQ(viewer.ctx.view.enter_repeats, c.enter_repeats);
  EXPECT_EQ(s.range_last, c.range_last);
  EXPECT_EQ(viewer.ctx.view.first_line, c.first_line);
  EXPECT_EQ(s.resume_line, c.resume_line);
  EXPECT_EQ(viewer.backend.Now(), start) << "no failure message";
  EXPECT_EQ(RowText(viewer.con, 25).substr(0, 4), " L: ");
}

INSTANTIATE_TEST_SUITE_P(
    Paths, EscTest,
    ::testing::Values(EscCase{"AtTheText", "new\x1b", "old", false, 0, 1, 5},
                      EscCase{"AtTheQuestion", "new\r\x1b", "new", true, 400, 1, 5},
                      EscCase{"DuringTheScan", "line 399\rg\x1b", "line 399", true, 400, 1, 5},
                      EscCase{"OtherKeysDuringTheScanAreDropped", "line 399\rgx", "line 399", true,
                              400, 389, 400}),
    [](const auto& test_info) { return std::string(test_info.param.name); });

// An Esc typed ahead is looked at only when the scan reaches a line number divisible by 80.
struct ScanEscCase {
  const char* name;
  int repeat_from;  // 0: an F from the start of the book
  int stopped_at;   // the line the scan was about to read
};

class ScanEscTest : public ::testing::TestWithParam<ScanEscCase> {};

TEST_P(ScanEscTest, EscIsNoticedAtTheNextEightiethLineAndLeavesThePageAsItWas) {
  const ScanEscCase& c = GetParam();
  TestBook book;
  book.NumberedLines(400);
  HeadlessViewer viewer(book, {.recording = true});
  viewer.Start();
  viewer.ctx.view.SetFirstLine(20);
  core::DrawBars(viewer.ctx);
  core::DrawPage(viewer.ctx);
  auto& s = viewer.ctx.search;
  s.resume_line = 5;
  const std::string before = Cells(viewer);
  const auto start = viewer.backend.Now();
  viewer.recorder.bottom_rows.clear();
  if (c.repeat_from == 0) {
    viewer.Keys("absent\rg\x1b");
    FindText(viewer.ctx, SearchKind::kSearch);
    EXPECT_TRUE(viewer.ctx.view.enter_repeats);
    EXPECT_EQ(s.resume_line, 5);
  } else {
    PrepareRepeat(viewer, "absent", true, 1, 400);
    // Set after PrepareRepeat, which puts resume_line at the start of the range.
    s.resume_line = c.repeat_from;
    viewer.Keys("\x1b");
    Repeat(viewer);
    EXPECT_EQ(s.resume_line, c.repeat_from);
  }
  EXPECT_TRUE(viewer.backend.ScriptDone());
  // search_line is left on the line at which the scan stopped, which shows where the key was
  // noticed.
  EXPECT_EQ(s.search_line, c.stopped_at);
  EXPECT_EQ(s.text, "absent");
  EXPECT_EQ(s.key, "ABSENT");
  // No progress figure was written, no failure message stood, and the page is as it was.
  for (const std::string& row : viewer.recorder.bottom_rows) {
    if (row.starts_with(" Searching (")) {
      EXPECT_EQ(row.substr(12, 4), "    ");
    }
  }
  EXPECT_EQ(viewer.backend.Now(), start);
  EXPECT_EQ(Cells(viewer), before);
}

INSTANTIATE_TEST_SUITE_P(Starts, ScanEscTest,
                         ::testing::Values(ScanEscCase{"Search", 0, 80},
                                           ScanEscCase{"RepeatFromLine100", 100, 160}),
                         [](const auto& test_info) { return std::string(test_info.param.name); });

TEST(FindText, AHitBeforeTheEightiethLineLeavesATypedAheadEscWaiting) {
  TestBook book;
  book.NumberedLines(400);
  HeadlessViewer viewer(book, {.recording = true});
  viewer.Start();
  viewer.Keys("line 79\rg\x1b");
  FindText(viewer.ctx, SearchKind::kSearch);
  EXPECT_EQ(viewer.ctx.search.resume_line, 80);
  EXPECT_EQ(viewer.ctx.view.first_line, 69);
  // Must hold before GetKey is called, which would otherwise have no key to read.
  ASSERT_TRUE(viewer.con.KeyPressed());
  EXPECT_EQ(viewer.con.GetKey(), console::Plain(console::kKeyEsc));
}

TEST(FindText, QuestionOffersTheLastChoiceWithTheCursorOnIt) {
  TestBook book;
  book.NumberedLines(30);
  HeadlessViewer viewer(book, {.recording = true});
  viewer.Start();
  // Makes local the last choice, so that the second search offers L.
  Find(viewer, "line 3", 'l');
  // Both lists get one entry for each frame and are cleared together, so that an index into one
  // still fits the other.
  viewer.recorder.bottom_rows.clear();
  viewer.recorder.cursors.clear();
  Find(viewer, "line 4");  // Enter keeps the local choice
  EXPECT_FALSE(viewer.ctx.search.global);
  const std::string question = " <G>lobal or <L>ocal search? L ";
  const auto& rows = viewer.recorder.bottom_rows;
  const auto asked = std::find_if(
      rows.begin(), rows.end(), [&](const std::string& row) { return row.starts_with(question); });
  ASSERT_NE(asked, rows.end());
  // The L is the 30th character of the question, so the cursor stands on the offered letter and
  // not after it.
  EXPECT_EQ(viewer.recorder.cursors[static_cast<std::size_t>(asked - rows.begin())],
            (testing::RecordingBackend::Cursor{30, 25, true}));
  // The rest of the row keeps the legend that stood there.
  EXPECT_EQ(asked->substr(question.size()), RowText(viewer.con, 25).substr(question.size()));
}

TEST(FindText, EscAtTheQuestionLeavesARepeatReady) {
  TestBook book;
  book.NumberedLines(50);
  HeadlessViewer viewer(book, {.recording = true});
  viewer.Start();
  viewer.Keys("line 42\r\x1b");
  FindText(viewer.ctx, SearchKind::kSearch);
  Repeat(viewer);
  EXPECT_EQ(viewer.ctx.search.resume_line, 43);
  EXPECT_EQ(viewer.ctx.view.first_line, 32);
}

}  // namespace
}  // namespace bv::search

namespace bv::search {
namespace {

TEST(FindTextInTheCommandLoop, FThenEnterAndRRepeat) {
  TestBook book;
  book.NumberedLines(60);
  HeadlessViewer viewer(book, {.recording = true});
  viewer.Keys("fline 1\r\r");  // line 1
  viewer.Keys("\r");           // Enter repeats: line 10
  viewer.Keys("r");            // line 11
  viewer.Keys(" \r");          // another key ends the repeating; Enter then does nothing
  viewer.Keys("q");
  EXPECT_EQ(viewer::RunViewer(viewer.ctx), 0);
  EXPECT_EQ(viewer.ctx.search.resume_line, 12);
  EXPECT_FALSE(viewer.ctx.view.enter_repeats);
}

}  // namespace
}  // namespace bv::search
