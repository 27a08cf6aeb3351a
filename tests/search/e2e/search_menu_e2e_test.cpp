// SPDX-License-Identifier: MIT
// The real bookview with its default book in a pseudo-terminal: the book opens in its contents
// menu, Enter jumps to a section, and a search marks its hit.
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "tests/e2e/harness/pty_session.h"

namespace bv::e2e {
namespace {

constexpr std::string_view kDown = "\x1b[B";
constexpr int kCyan = 3;  // background of the menu bar (style 1) and of search marks

PtyOptions Colour() {
  return {.columns = 80, .rows = 25, .env = {"LC_ALL=C.UTF-8", "NO_COLOR"}};
}

std::string Trimmed(const std::string& s) {
  const auto first = s.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

// The characters with a cyan background on the text rows, and the row they stand on (0 when
// there are none, -1 when they stand on more than one row).
struct Marks {
  std::string text;
  int row = 0;
};
Marks CyanCells(const PtySession& s, int first_row, int last_row) {
  Marks marks;
  for (int row = first_row; row <= last_row; ++row) {
    for (int col = 1; col <= 80; ++col) {
      const ScreenCell cell = s.CellAt(col, row);
      if (PtySession::PcColour(cell.bg) != kCyan) continue;
      marks.text += cell.text;
      marks.row = (marks.row == 0 || marks.row == row) ? row : -1;
    }
  }
  return marks;
}

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

TEST(MenuEndToEnd, DefaultBookOpensInItsMenuAndEnterJumpsToTheSection) {
  PtySession s({BOOKVIEW_BINARY}, Colour());
  ASSERT_TRUE(s.WaitForText("Select with arrow keys, Enter to accept, Esc to cancel, Q to quit"));
  ASSERT_TRUE(s.WaitQuiet());
  EXPECT_EQ(Trimmed(CyanCells(s, 2, 24).text).empty(), false) << "the bar on entry 1";
  s.Send(kDown);
  ASSERT_TRUE(s.WaitQuiet());
  const Marks bar = CyanCells(s, 2, 24);
  ASSERT_GT(bar.row, 0);
  const std::string second = Trimmed(bar.text);
  ASSERT_FALSE(second.empty());
  s.Send("\r");
  ASSERT_TRUE(s.WaitForText("<Q>uit"));
  ASSERT_TRUE(s.WaitQuiet());
  EXPECT_NE(s.Row(1).find("§-" + second), std::string::npos) << s.Row(1);
  // The section's first line stands on the first text row: the page no longer starts at line 1.
  EXPECT_EQ(s.Row(25).find(" L:   23 "), std::string::npos) << s.Row(25);
  s.Send("q");
  ASSERT_TRUE(s.WaitExit());
  EXPECT_EQ(s.ExitCode(), 0);
  EXPECT_TRUE(s.TerminalRestored());
}

TEST(MenuEndToEnd, QInTheMenuEndsTheProgram) {
  PtySession s({BOOKVIEW_BINARY}, Colour());
  ASSERT_TRUE(s.WaitForText("Q to quit"));
  s.Send("q");
  ASSERT_TRUE(s.WaitExit());
  EXPECT_EQ(s.ExitCode(), 0);
  EXPECT_TRUE(s.TerminalRestored());
}

TEST(SearchEndToEnd, FindsMarksAndRepeats) {
  PtySession s({BOOKVIEW_BINARY}, Colour());
  ASSERT_TRUE(s.WaitForText("Q to quit"));
  s.Send("\x1b");  // leave the menu: the first page
  ASSERT_TRUE(s.WaitForText("<F>ind"));
  ASSERT_TRUE(s.WaitQuiet());

  s.Send("f");
  ASSERT_TRUE(s.WaitForText(" Text to find: "));
  s.Send("MKBOOK\r");
  ASSERT_TRUE(s.WaitForText(" <G>lobal or <L>ocal search? G"));
  s.Send("\r");
  ASSERT_TRUE(s.WaitForText("<Q>uit"));
  ASSERT_TRUE(s.WaitQuiet());
  const Marks first = CyanCells(s, 2, 24);
  EXPECT_EQ(Lower(first.text), "mkbook");
  ASSERT_GT(first.row, 1);
  EXPECT_LE(first.row, 12);
  const std::string first_legend = s.Row(25);

  s.Send("\r");  // Enter repeats after a search
  ASSERT_TRUE(s.WaitQuiet());
  const Marks second = CyanCells(s, 2, 24);
  EXPECT_EQ(Lower(second.text), "mkbook");
  EXPECT_TRUE(second.row != first.row || s.Row(25) != first_legend) << "the repeat went on";

  s.Send("f");
  ASSERT_TRUE(s.WaitForText(" Text to find: "));
  s.Send("no such words anywhere\rg");
  ASSERT_TRUE(s.WaitForText("- Global search unsuccessful -"));
  ASSERT_TRUE(s.WaitForText("<Q>uit"));  // the legend again after the pause
  s.Send("q");
  ASSERT_TRUE(s.WaitExit());
  EXPECT_EQ(s.ExitCode(), 0);
  EXPECT_TRUE(s.TerminalRestored());
}

}  // namespace
}  // namespace bv::e2e
