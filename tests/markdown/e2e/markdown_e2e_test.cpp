// SPDX-License-Identifier: MIT
// A viewer that mkbook made from Markdown, in a real terminal: headings and strong words in
// their colours, a table framed, a quote barred, a run: link that X starts.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/e2e/harness/pty_session.h"

namespace bv::e2e {
namespace {

TEST(MarkdownEndToEnd, ShowsWhatMarkdownGives) {
  PtySession s({MARKDOWN_E2E_VIEWER}, {.columns = 80, .rows = 25, .env = {"LC_ALL=C.UTF-8"}});
  ASSERT_TRUE(s.WaitForText("A Markdown book"));
  ASSERT_TRUE(s.WaitForText("<Q>uit"));
  ASSERT_TRUE(s.WaitQuiet());
  // The first text row is the heading, in the margin of 5, in a colour of its own, with a
  // double rule under it.
  EXPECT_EQ(s.Row(2).substr(0, 20), "     A Markdown book") << s.Text();
  EXPECT_TRUE(s.Row(3).starts_with("     ═══════════════ ")) << s.Text();
  const ScreenCell heading = s.CellAt(6, 2), page = s.CellAt(6, 5), strong = s.CellAt(11, 5);
  EXPECT_EQ(page.text, "S");
  EXPECT_EQ(strong.text, "s");
  EXPECT_TRUE(heading.fg != page.fg || heading.bold != page.bold);
  EXPECT_EQ(strong.fg, heading.fg);
  const std::vector<std::string> frame = {"     ┌─────┬──────┐ ", "     │ Key │ Does │ ",
                                          "     ├─────┼──────┤ ", "     │ Q   │ quit │ ",
                                          "     └─────┴──────┘ "};
  for (std::size_t i = 0; i < frame.size(); ++i) {
    EXPECT_TRUE(s.Row(7 + static_cast<int>(i)).starts_with(frame[i])) << s.Text();
  }
  EXPECT_TRUE(s.Row(13).starts_with("       │ quoted ")) << s.Text();
  EXPECT_TRUE(s.Row(15).starts_with("     The date ")) << s.Text();
  s.Send("x");
  ASSERT_TRUE(s.WaitForText("Press any key to return to text viewer")) << s.Text();
  s.Send(" ");
  ASSERT_TRUE(s.WaitForText("<Q>uit"));
  s.Send("q");
  ASSERT_TRUE(s.WaitExit());
  EXPECT_EQ(s.ExitCode(), 0);
  EXPECT_TRUE(s.TerminalRestored());
}

// An author's loop: mkbook --view shows the book in this terminal, then removes it.
TEST(MarkdownEndToEnd, ViewShowsTheBookInTheTerminalAndLeavesNoFile) {
  const std::filesystem::path tmp =
      std::filesystem::temp_directory_path() / ("markdown_view_" + std::to_string(::getpid()));
  std::filesystem::create_directories(tmp);
  PtySession s({MKBOOK, "--view", MARKDOWN_E2E_SOURCE, "--viewer", BOOKVIEW},
               {.columns = 80, .rows = 25, .env = {"LC_ALL=C.UTF-8", "TMPDIR=" + tmp.string()}});
  ASSERT_TRUE(s.WaitForText("<Q>uit")) << s.Text();
  EXPECT_EQ(s.Row(2).substr(0, 20), "     A Markdown book") << s.Text();
  EXPECT_FALSE(std::filesystem::is_empty(tmp));  // the book runs from there
  s.Send("q");
  ASSERT_TRUE(s.WaitExit());
  EXPECT_EQ(s.ExitCode(), 0);
  EXPECT_TRUE(std::filesystem::is_empty(tmp));
  std::filesystem::remove_all(tmp);
}

}  // namespace
}  // namespace bv::e2e
