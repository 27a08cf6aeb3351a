// SPDX-License-Identifier: MIT
// Every dialogue that waits for keys, with the terminal resized while it waits: what the reader
// sees in the new height, and that the dialogue still does its job afterwards.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "console/console.h"
#include "console/headless.h"
#include "core/context.h"
#include "runner/launch_services.h"
#include "tests/launch/fakes.h"
#include "tests/output/fake_printer.h"
#include "tests/support/golden.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_book.h"
#include "tests/viewer/headless_viewer.h"

namespace bv::testing {
namespace {

namespace scan = console::scan;

// What the terminal shows once a resize has been handled: the first frame after it.
using Shot = RecordingBackend::Shown;

// Two program links on the first page, two sections, a credit line; printing and T allowed.
TestBook& DialogueBook(TestBook& book) {
  book.Title("Dialogues").Rights(3).Credit("Credited to nobody");
  book.Line("[X:first] the first program").NumberedLines(2);
  book.Line("[X:second] the second program").NumberedLines(30);
  return book.Section("Opening", 1).Section("Rest", 20);
}

// The command loop in a private working directory, with a printer that keeps its bytes.
class Session {
 public:
  Session(TestBook& book, const std::string& keys, int resize_to)
      : in_dir_(dir.Path()), viewer_(book, {.printer = &printer, .recording = true}) {
    viewer_.StartOnPage();
    viewer_.backend.Keys(keys).Resize(resize_to);
  }

  void Then(const std::string& keys) { viewer_.Keys(keys); }
  void Extended(std::uint8_t code) { viewer_.Ext(code); }
  // The loop until the keys run out.
  void Run() { EXPECT_FALSE(viewer_.Loop()); }
  const std::optional<Shot>& AfterResize() const { return viewer_.recorder.after_resize; }
  std::string Row(int row) const { return viewer_.Bytes(row); }
  std::uint8_t AttrAt(int col, int row) const { return viewer_.AttrAt(col, row); }
  std::string Legend() const { return Row(ctx->view.screen_rows).substr(0, 4); }

  TempDir dir;
  FakePrinter printer;
  FakeLauncher launcher;  // programs run, once a test hands the viewer its services
  std::string seen;       // what a test saw while the work went on

 private:
  InDirectory in_dir_;
  HeadlessViewer viewer_;

 public:
  core::Context* const ctx = &viewer_.ctx;
};

struct DialogueCase {
  std::string name;
  std::string open;   // keys that open the dialogue, and what is typed into it
  std::string label;  // the bottom row starts with it after the resize
  int cursor_col;     // on the bottom row; 0: the cursor is hidden
  std::string finish;
  // What else the resized screen shows, and what the dialogue did once it was finished.
  std::function<void(Session&, const Shot&)> check;
};

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

const std::string kRangeQuestion =
    " <W>hole manuscript, <S>ection only, or s<C>reen only ? (or Esc) S ";
const std::string kKindQuestion =
    " <H>ewlett Packard laser compatible or <E>pson dot matrix compatible ? E ";

// The column of the answer offered at the end of a question, before its last blank.
int Answer(std::string_view question) {
  return static_cast<int>(question.size()) - 1;
}

std::vector<DialogueCase> Cases() {
  const auto printed = [](Session& s) {
    EXPECT_EQ(s.printer.jobs, 1);
    EXPECT_NE(s.printer.bytes.find("Line 3"), std::string::npos);
  };
  return {
      // The cursor was moved back into the text: a key typed after the resize goes there.
      {"search_prompt", std::string("Fab\0K", 5), " Text to find: ab", 17, "X\rG",
       [](Session& s, const Shot&) {
         EXPECT_EQ(s.ctx->search.text, "aXb");
         EXPECT_TRUE(s.ctx->search.global);
       }},
      {"global_or_local", "Fline\r", " <G>lobal or <L>ocal search? G ",
       Answer(" <G>lobal or <L>ocal search? G "), "L",
       [](Session& s, const Shot&) {
         EXPECT_FALSE(s.ctx->search.global);
         EXPECT_EQ(s.ctx->search.range_last, 19);  // the end of the first section
       }},
      {"output_range", "T", kRangeQuestion, Answer(kRangeQuestion), "Wall.txt\r",
       [](Session& s, const Shot&) {
         const std::string sent = ReadFile(s.dir / "all.txt");  // the whole book
         EXPECT_NE(sent.find("the first program"), std::string::npos);
         EXPECT_NE(sent.find("Line 34"), std::string::npos);
         EXPECT_EQ(s.Legend(), " L: ");
       }},
      {"file_name", "TWout.txt", " Filename to send to: out.txt", 30, "\r",
       [](Session& s, const Shot&) {
         EXPECT_NE(ReadFile(s.dir / "out.txt").find("Line 3"), std::string::npos);
       }},
      {"overwrite", "TWold.txt\r", " File already exists, Overwrite? (Y/N) Y ",
       Answer(" File already exists, Overwrite? (Y/N) Y "), "Y",
       [](Session& s, const Shot&) {
         EXPECT_NE(ReadFile(s.dir / "old.txt").find("Line 3"), std::string::npos);
       }},
      {"error_wait_esc", "TWno/such/dir.txt\r", "  Cannot create no/such/dir.txt.  Press Esc.  ", 0,
       "\x1B", [](Session& s, const Shot&) { EXPECT_EQ(s.Legend(), " L: "); }},
      {"printer_kind", "P", kKindQuestion, Answer(kKindQuestion), "E\r\r\r\r",
       [printed](Session& s, const Shot&) {
         printed(s);
         EXPECT_FALSE(s.ctx->print.is_laser);
       }},
      {"page_length", "PE\r50", " Printing page length: 50", 26, "\r\r\r",
       [printed](Session& s, const Shot&) {
         printed(s);
         EXPECT_EQ(s.ctx->print.page_length, 50);
       }},
      {"yes_no", "PE\r\r\r", " Use alternative line drawing characters ? (Y/N) N ",
       Answer(" Use alternative line drawing characters ? (Y/N) N "), "Y",
       [printed](Session& s, const Shot&) {
         printed(s);
         EXPECT_TRUE(s.ctx->print.plain_line_drawing);
       }},
      {"launcher_menu", "X",
       " Select program to execute with arrow keys, Press Enter or X to execute, or Esc ", 0,
       "\x1B",
       [](Session& s, const Shot& shot) {
         EXPECT_EQ(shot.Cell(1, 2).attr, 0x30);  // the bar on the first link
         EXPECT_EQ(shot.Cell(80, 2).attr, 0x30);
         EXPECT_EQ(s.Legend(), " L: ");
         EXPECT_NE(s.AttrAt(1, 2), 0x30);
       }},
      // The window over the page of the new height; on 12 rows it covers the bottom row as it
      // does when it opens there.
      {"info_window", "I", "", 0, "x",
       [](Session& s, const Shot& shot) {
         EXPECT_EQ(shot.Row(shot.rows).substr(0, 4), " L: ");  // left of the window
         EXPECT_EQ(shot.Row(6).substr(8, 3), "\xDA\xC4\xC4");
         EXPECT_NE(shot.Row(8).find("Credited to nobody"), std::string::npos);
         EXPECT_EQ(s.Legend(), " L: ");
         EXPECT_NE(s.Row(8).find("Line 7"), std::string::npos);
       }},
  };
}

struct Height {
  const char* name;
  int rows;
};

void PrintTo(const DialogueCase& c, std::ostream* os) {
  *os << c.name;
}
void PrintTo(const Height& h, std::ostream* os) {
  *os << h.rows << " rows";
}

class DialogueResize : public ::testing::TestWithParam<std::tuple<DialogueCase, Height>> {};

TEST_P(DialogueResize, IsDrawnAgainOnTheNewBottomRowAndStillDoesItsJob) {
  const auto& [c, height] = GetParam();
  TestBook book;
  DialogueBook(book);
  Session s(book, c.open, height.rows);
  std::ofstream(s.dir / "old.txt") << "old";  // for the overwrite question
  s.Then(c.finish);
  s.Run();

  ASSERT_TRUE(s.AfterResize().has_value());
  const Shot& shot = *s.AfterResize();
  ASSERT_EQ(shot.rows, height.rows);
  EXPECT_EQ(shot.Row(height.rows).substr(0, c.label.size()), c.label);
  EXPECT_EQ(shot.Row(1).substr(0, 9), "Dialogues");  // the title row beneath, for the new height
  EXPECT_NE(shot.Row(4).find("Line 3"), std::string::npos);  // and the page
  EXPECT_EQ(shot.cursor_visible, c.cursor_col != 0);
  if (c.cursor_col != 0) {
    EXPECT_EQ(shot.cursor_col, c.cursor_col);
    EXPECT_EQ(shot.cursor_row, height.rows);
  }
  c.check(s, shot);
}

INSTANTIATE_TEST_SUITE_P(EveryDialogue, DialogueResize,
                         ::testing::Combine(::testing::ValuesIn(Cases()),
                                            ::testing::Values(Height{"taller", 40},
                                                              Height{"shorter", 12})),
                         [](const auto& test_info) {
                           return std::get<0>(test_info.param).name + "_" +
                                  std::get<1>(test_info.param).name;
                         });

// Work that holds the screen without waiting for an answer, with the terminal resized while it
// goes on or while it waits for any key: its message stands in the new height, over the page
// of that height or over what it stood on.
struct BusyCase {
  std::string name;
  std::function<void(TestBook&)> book;
  std::string keys;  // up to the work
  std::function<void(Session&)> prepare;
  std::function<void(Session&, const Shot&)> check;
};

void PrintTo(const BusyCase& c, std::ostream* os) {
  *os << c.name;
}

std::vector<BusyCase> BusyCases() {
  return {
      // The progress is polled on line 80, where the resize is seen.
      {"search_progress", [](TestBook& b) { b.Title("Dialogues").NumberedLines(200); },
       "Fabsent\rG", nullptr,
       [](Session&, const Shot& shot) {
         EXPECT_EQ(shot.Row(shot.rows).substr(0, 18), " Searching ( 40%) ");
         EXPECT_NE(shot.Row(shot.rows - 1).find("Line"), std::string::npos);
       }},
      {"printing", DialogueBook, "PE\r\r\r\r",
       [](Session& s) {
         s.printer.on_write = [&s] {
           const int rows = s.ctx->view.screen_rows;
           if (rows != 25 && s.seen.empty()) s.seen = s.Row(rows);
         };
       },
       [](Session& s, const Shot&) {
         EXPECT_EQ(s.seen.substr(0, 34), "  PRINTING (press Esc to cancel)  ");
         EXPECT_EQ(s.printer.jobs, 1);
       }},
      {"run_failure", DialogueBook, "X\r", nullptr,
       [](Session&, const Shot& shot) {
         EXPECT_NE(shot.Row(10).find("Cannot execute FIRST   Press any key."), std::string::npos);
         EXPECT_EQ(shot.Row(2), std::string(80, ' '));  // not the page
       }},
      {"pause_after_the_run", DialogueBook, "X\r",
       [](Session& s) { s.ctx->launch_services = &s.launcher.services; },
       [](Session&, const Shot& shot) {
         EXPECT_NE(shot.Row(shot.rows - 1).find("Press any key to return to text viewer"),
                   std::string::npos);
         EXPECT_EQ(shot.Row(1).substr(0, 15), "Executing FIRST");
         EXPECT_EQ(shot.Row(2), std::string(80, ' '));  // what the run left, not the page
       }},
  };
}

class BusyResize : public ::testing::TestWithParam<std::tuple<BusyCase, Height>> {};

TEST_P(BusyResize, ItsMessageStandsInTheNewHeight) {
  const auto& [c, height] = GetParam();
  TestBook book;
  c.book(book);
  Session s(book, c.keys, height.rows);
  if (c.prepare) c.prepare(s);
  s.Run();
  ASSERT_TRUE(s.AfterResize().has_value());
  ASSERT_EQ(s.AfterResize()->rows, height.rows);
  c.check(s, *s.AfterResize());
}

INSTANTIATE_TEST_SUITE_P(EveryKindOfWork, BusyResize,
                         ::testing::Combine(::testing::ValuesIn(BusyCases()),
                                            ::testing::Values(Height{"taller", 40},
                                                              Height{"shorter", 12})),
                         [](const auto& test_info) {
                           return std::get<0>(test_info.param).name + "_" +
                                  std::get<1>(test_info.param).name;
                         });

// The rows of the shot whose 80 cells all carry `attr`.
std::vector<int> RowsInAttr(const Shot& shot, std::uint8_t attr) {
  std::vector<int> rows;
  for (int row = 1; row <= shot.rows; ++row) {
    bool all = true;
    for (int col = 1; col <= console::kColumns; ++col)
      all = all && shot.Cell(col, row).attr == attr;
    if (all) rows.push_back(row);
  }
  return rows;
}

const std::string kDown("\0P", 2);  // the scan code of Down, as the key reader hands it on

// The highlighted link is below the page of the new height: the bar goes to the first link on
// the page, and stays there, the only one left.
TEST(LauncherResize, TheBarLeavesALinkThatLeftThePage) {
  TestBook book;
  book.Title("Links").Line("[X:near] near").NumberedLines(13).Line("[X:far] far").NumberedLines(9);
  Session s(book, "X" + kDown, 10);
  s.Then(kDown + "\x1B");
  s.Run();
  ASSERT_TRUE(s.AfterResize().has_value());
  EXPECT_EQ(RowsInAttr(*s.AfterResize(), 0x30), std::vector<int>{2});
  EXPECT_EQ(s.AfterResize()->Row(10).substr(0, 19), " Select program to ");
  EXPECT_EQ(s.Legend(), " L: ");
}

// No link is left on the page: nothing is highlighted, keys that move the bar find nothing, and
// Enter runs nothing (there is no program runner behind this viewer to run one).
TEST(LauncherResize, APageWithoutLinksLeavesNothingToRun) {
  TestBook book;
  book.Title("Links").NumberedLines(9).Line("[X:one] one").Line("[X:two] two").NumberedLines(9);
  Session s(book, "X", 8);
  s.Then(kDown + "\r");
  s.Run();
  ASSERT_TRUE(s.AfterResize().has_value());
  EXPECT_TRUE(RowsInAttr(*s.AfterResize(), 0x30).empty());
  EXPECT_EQ(s.AfterResize()->Row(8).substr(0, 19), " Select program to ");
  EXPECT_EQ(s.Legend(), " L: ");
}

}  // namespace
}  // namespace bv::testing
