#include "launch/launcher.h"

#include <gtest/gtest.h>

#include "tests/launch/launcher_fixture.h"

namespace bv::testing {
namespace {

namespace scan = console::scan;

constexpr std::uint8_t kHighlight = 0x30;

class LauncherMenuTest : public LauncherTest {
 protected:
  // Links on lines 3, 5 and 9 (screen rows 4, 6 and 10).
  LauncherMenuTest() {
    book_.Line("Plain")
        .Line("Plain")
        .Line("[X:one]First")
        .Line("Plain")
        .Line("[X:two]Second")
        .Line(" [X:no]Blank first")
        .Line("[x:no]Lower case")
        .Line("\x1b[X:no]")
        .Line("[X:three]Third")
        .NumberedLines(30);
  }
  std::string Ran() const { return starter_.paths.empty() ? "" : starter_.paths.back(); }
};

TEST_F(LauncherMenuTest, ShowsThePromptAndHighlightsTheFirstLink) {
  Open();
  EXPECT_FALSE(Launch());
  EXPECT_EQ(Row(25),
            " Select program to execute with arrow keys, Press Enter or X to execute, or Esc ");
  EXPECT_EQ(Attr(1, 25), 0x4E);
  EXPECT_EQ(Attr(80, 25), 0x4E);
  EXPECT_EQ(RowInAttr(kHighlight), 4);
  EXPECT_EQ(Row(4).substr(0, 10), std::string(5, ' ') + "First");
  EXPECT_TRUE(starter_.paths.empty());
}

struct MoveCase {
  std::vector<std::uint8_t> scans;
  int row;
};

TEST_F(LauncherMenuTest, MovesWithWrapAroundAndGivesTheOldRowItsLookBack) {
  const MoveCase cases[] = {
      {{scan::kDown}, 6},
      {{scan::kDown, scan::kDown}, 10},
      {{scan::kDown, scan::kDown, scan::kDown}, 4},  // from the third to the first
      {{scan::kUp}, 10},                             // from the first to the third
      {{scan::kRight, scan::kRight}, 10},
      {{scan::kLeft, scan::kLeft}, 6},
  };
  for (const MoveCase& c : cases) {
    Open();
    const std::uint8_t page_attr = Attr(1, 6);
    for (std::uint8_t s : c.scans) backend_.Extended(s);
    EXPECT_FALSE(Launch());
    EXPECT_EQ(RowInAttr(kHighlight), c.row);
    for (int row : {4, 6, 10})
      if (row != c.row) EXPECT_EQ(Attr(1, row), page_attr) << row;
  }
}

TEST_F(LauncherMenuTest, RunsTheHighlightedLinkOnEnterOrX) {
  for (const char* key : {"\r", "x", "X"}) {
    Open();
    backend_.Extended(scan::kDown).Keys(key).Keys("\r");  // the last key ends the pause
    EXPECT_TRUE(Launch());
    EXPECT_EQ(Ran(), "TWO") << key;
    starter_.paths.clear();
  }
}

TEST_F(LauncherMenuTest, EscAndExtendedLookAlikesRunNothing) {
  for (int way = 0; way < 3; ++way) {
    Open();
    if (way == 0) backend_.Keys("\x1b");
    if (way == 1) backend_.Extended(scan::kShiftF5);  // 58h, as "X"
    if (way == 2) backend_.Key(console::kKeyEnter, true);
    backend_.Keys("q");  // ignored keys would be left over
    EXPECT_TRUE(Launch());
    EXPECT_TRUE(starter_.paths.empty());
    EXPECT_FALSE(backend_.ScriptDone());
    // The legend and the page are drawn again.
    EXPECT_EQ(RowInAttr(kHighlight), 0);
    EXPECT_NE(Attr(1, 25), 0x4E);
  }
}

TEST_F(LauncherMenuTest, ALightGreyPromptAndHighlightOnAMonochromeScreen) {
  console::HeadlessBackend mono(25, false);
  console::Console con(mono);
  con.InitScreen();
  con.InitWindows();
  con.InitKeyboard();
  viewer::Context ctx(book_.Image(), con);
  ctx.launch_services = &services_;
  viewer::SetupScreen(ctx);
  ctx.view.line_count = ctx.book.LineCount();
  viewer::DrawPage(ctx);
  EXPECT_THROW(launch::OpenLauncher(ctx), console::InputClosed);
  EXPECT_EQ(con.CellAt(1, 25).attr, 0x70);
  EXPECT_EQ(con.CellAt(1, 4).attr, 0x70);
  EXPECT_EQ(con.CellAt(80, 4).attr, 0x70);
}

class LauncherPageTest : public LauncherTest {};

TEST_F(LauncherPageTest, APageWithoutLinksRunsNothing) {
  book_.NumberedLines(40).Line("[X:below]Not on the page");
  Open();
  EXPECT_TRUE(Launch());
  EXPECT_TRUE(starter_.paths.empty());
  EXPECT_EQ(backend_.Releases(), 0);
}

TEST_F(LauncherPageTest, OneLinkRunsAtOnce) {
  book_.NumberedLines(3).Line("[X:solo arg]Solo").NumberedLines(3);
  Open();
  backend_.Keys(" ");  // the pause
  EXPECT_TRUE(Launch());
  EXPECT_EQ(starter_.paths, std::vector<std::string>{"SOLO"});
  EXPECT_EQ(starter_.arguments.back(), std::vector<std::string>{"arg"});
}

TEST_F(LauncherPageTest, SkipsTheEmptyRowsBelowTheLastLine) {
  book_.NumberedLines(40).Line("[X:a]A").Line("[X:b]B");
  Open(35);  // lines 35..42 on rows 2..9, rows 10..24 empty
  backend_.Extended(scan::kDown).Extended(scan::kDown);
  EXPECT_FALSE(Launch());
  EXPECT_EQ(RowInAttr(kHighlight), 8);
  Open(35);
  backend_.Extended(scan::kUp);
  EXPECT_FALSE(Launch());
  EXPECT_EQ(RowInAttr(kHighlight), 9);
}

}  // namespace
}  // namespace bv::testing
