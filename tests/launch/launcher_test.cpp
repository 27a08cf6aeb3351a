// SPDX-License-Identifier: MIT
#include "launch/launcher.h"

#include <gtest/gtest.h>

#include "console/mouse_wanted.h"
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

class LauncherMoveTest : public LauncherMenuTest, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(LauncherMoveTest, MovesWithWrapAroundAndGivesTheOldRowItsLookBack) {
  Open();
  const std::uint8_t page_attr = Attr(1, 6);
  for (std::uint8_t s : GetParam().scans) backend_.Extended(s);
  EXPECT_FALSE(Launch());
  EXPECT_EQ(RowInAttr(kHighlight), GetParam().row);
  for (int row : {4, 6, 10}) {
    if (row != GetParam().row) {
      EXPECT_EQ(Attr(1, row), page_attr) << row;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Keys, LauncherMoveTest,
                         ::testing::Values(MoveCase{{scan::kDown}, 6},
                                           MoveCase{{scan::kDown, scan::kDown}, 10},
                                           // from the third to the first, and back
                                           MoveCase{{scan::kDown, scan::kDown, scan::kDown}, 4},
                                           MoveCase{{scan::kUp}, 10},
                                           MoveCase{{scan::kRight, scan::kRight}, 10},
                                           MoveCase{{scan::kLeft, scan::kLeft}, 6}));

class LauncherRunKeyTest : public LauncherMenuTest,
                           public ::testing::WithParamInterface<const char*> {};

TEST_P(LauncherRunKeyTest, RunsTheHighlightedLink) {
  Open();
  backend_.Extended(scan::kDown).Keys(GetParam()).Keys("\r");  // the last key ends the pause
  EXPECT_TRUE(Launch());
  EXPECT_EQ(Ran(), "TWO");
}

INSTANTIATE_TEST_SUITE_P(EnterOrX, LauncherRunKeyTest, ::testing::Values("\r", "x", "X"));

// Links stand on rows 4, 6 and 10: a click on one runs it, a click on a row without a link or
// a notch of the wheel does nothing.
TEST_F(LauncherMenuTest, AClickOnALinkRunsIt) {
  using Kind = console::MouseEvent::Kind;
  Open();
  backend_.Mouse(Kind::kPress, 30, 5)
      .Mouse(Kind::kWheelDown)
      .Mouse(Kind::kPress, 1, 10)
      .Keys("\r");  // the key that ends the pause
  EXPECT_TRUE(Launch());
  EXPECT_EQ(Ran(), "THREE");
  EXPECT_FALSE(con_.MouseWanted());
}

// Outside the menu, on the page: a click on a link line runs that link, as X runs it once chosen;
// a click anywhere else does nothing at all.
TEST_F(LauncherMenuTest, AClickOnALinkLineOfThePageRunsIt) {
  using Kind = console::MouseEvent::Kind;
  struct Case {
    int col, row;
    std::string ran;
  };
  const Case cases[] = {
      {30, 6, "TWO"}, {1, 10, "THREE"}, {80, 4, "ONE"}, {30, 5, ""},
      {30, 1, ""},    {30, 25, ""},     {0, 4, ""},     {81, 4, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.col << "," << c.row);
    starter_.paths.clear();
    Open();
    const std::string page = DumpScreen(con_);
    const int releases = backend_.Releases();
    backend_.Mouse(Kind::kPress, c.col, c.row);
    if (!c.ran.empty()) backend_.Keys("\r");  // the key that ends the pause
    {
      const console::MouseWanted mouse(con_);
      ASSERT_EQ(con_.GetKey(), console::Extended(scan::kClick));
    }
    launch::RunClickedLink(*ctx_);
    EXPECT_EQ(Ran(), c.ran);
    EXPECT_TRUE(backend_.ScriptDone());
    EXPECT_EQ(backend_.Releases(), c.ran.empty() ? releases : releases + 1);
    if (c.ran.empty()) {
      EXPECT_EQ(DumpScreen(con_), page);
    }
  }
}

class LauncherLeaveTest : public LauncherMenuTest,
                          public ::testing::WithParamInterface<console::InputEvent> {};

TEST_P(LauncherLeaveTest, RunsNothing) {
  Open();
  backend_.Key(GetParam().code, GetParam().extended).Keys("q");
  EXPECT_TRUE(Launch());
  EXPECT_TRUE(starter_.paths.empty());
  EXPECT_FALSE(backend_.ScriptDone());  // the q is left over
  // The legend and the page are drawn again.
  EXPECT_EQ(RowInAttr(kHighlight), 0);
  EXPECT_NE(Attr(1, 25), 0x4E);
}

// Esc, and the extended keys whose codes read as Esc, Enter or "X" (Shift-F5 is 58h).
INSTANTIATE_TEST_SUITE_P(
    EscAndLookAlikes, LauncherLeaveTest,
    ::testing::Values(console::InputEvent{console::InputEvent::Type::kKey, 0x1B, false},
                      console::InputEvent{console::InputEvent::Type::kKey, scan::kShiftF5, true},
                      console::InputEvent{console::InputEvent::Type::kKey, 0x0D, true},
                      console::InputEvent{console::InputEvent::Type::kKey, 0x1B, true}));

TEST_F(LauncherMenuTest, ALightGreyPromptAndHighlightOnAMonochromeScreen) {
  HeadlessViewer mono(book_, {.colour = false, .launcher = &services_});
  mono.Open();
  EXPECT_FALSE(mono.Run(launch::OpenLauncher));
  EXPECT_EQ(mono.con.CellAt(1, 25).attr, 0x70);
  EXPECT_EQ(mono.con.CellAt(1, 4).attr, 0x70);
  EXPECT_EQ(mono.con.CellAt(80, 4).attr, 0x70);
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

TEST_F(LauncherPageTest, SkipsTheEmptyRowsBelowTheLastLineGoingDown) {
  book_.NumberedLines(40).Line("[X:a]A").Line("[X:b]B");
  Open(35);  // lines 35..42 on rows 2..9, rows 10..24 empty
  backend_.Extended(scan::kDown).Extended(scan::kDown);
  EXPECT_FALSE(Launch());
  EXPECT_EQ(RowInAttr(kHighlight), 8);
}

TEST_F(LauncherPageTest, SkipsTheEmptyRowsBelowTheLastLineGoingUp) {
  book_.NumberedLines(40).Line("[X:a]A").Line("[X:b]B");
  Open(35);
  backend_.Extended(scan::kUp);
  EXPECT_FALSE(Launch());
  EXPECT_EQ(RowInAttr(kHighlight), 9);
}

}  // namespace
}  // namespace bv::testing
