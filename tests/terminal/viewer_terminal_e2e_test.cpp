// SPDX-License-Identifier: MIT
// The real viewer in a pseudo-terminal, as the terminal sees it: the mouse, a wide terminal,
// colours on eight-colour terminals, what programs leave behind, signals, closed descriptors.
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include "tests/e2e/harness/pty_session.h"
#include "tests/support/temp_dir.h"

namespace bv::e2e {
namespace {

using std::chrono::milliseconds;

// Mouse reports as an xterm sends them in SGR mode (column, row 1-based on the terminal).
std::string SgrPress(int button, int col, int row) {
  return "\x1b[<" + std::to_string(button) + ";" + std::to_string(col) + ";" + std::to_string(row) +
         "M";
}
constexpr int kWheelDown = 65, kWheelUp = 64;

std::string Trimmed(std::string row) {
  while (!row.empty() && row.back() == ' ') row.pop_back();
  return row;
}

// The test book: row 2 the two links, then "Line N of the book." from row 4 on.
class TerminalViewer : public ::testing::Test {
 protected:
  TerminalViewer() {
    // Leaves any-motion mouse reports, the keypad's application mode, bracketed paste and an
    // unterminated device control string behind.
    bin_.File("modes.sh", "#!/bin/sh\nprintf '\\033[?1003h\\033[?1h\\033=\\033[?2004h\\033Pq'\n",
              0755);
  }
  void Start(PtyOptions options = {}, const std::vector<std::string>& argv = {TERMINAL_VIEWER}) {
    options.env.push_back("LC_ALL=C.UTF-8");
    options.env.push_back("PATH=" + bin_.Path() + ":/usr/bin:/bin");
    session_.emplace(argv, std::move(options));
  }
  bool Started() { return s().WaitForText("Line 1 of the book.") && s().WaitQuiet(); }
  // The row that shows `line` of the book's numbered lines, 0 when none does.
  int RowOf(int line) const {
    const std::string text = "Line " + std::to_string(line) + " of the book.";
    for (int r = 1; r <= session_->Rows(); ++r) {
      if (Trimmed(session_->Row(r)).ends_with(text)) return r;
    }
    return 0;
  }
  // The launcher's menu over the page: the first link highlighted.
  bool OpenLauncher() {
    s().Send("x");
    return s().WaitForText("Select program to execute");
  }
  bool Quit() {
    s().Send("q");
    return s().WaitExit() && s().ExitCode() == 0 && s().TerminalRestored();
  }
  PtySession& s() { return *session_; }

  testing::TempDir bin_;
  std::optional<PtySession> session_;
};

TEST_F(TerminalViewer, AWheelNotchScrollsThreeLinesAndMouseReportsAreNoKeys) {
  Start();
  ASSERT_TRUE(Started());
  EXPECT_EQ(s().Mouse(), MouseReports::kClicks);
  const int row = RowOf(10);
  ASSERT_GT(row, 0);
  s().Send(SgrPress(kWheelDown, 40, 10));
  ASSERT_TRUE(s().WaitUntil([&] { return RowOf(13) == row; }));
  s().Send(SgrPress(kWheelUp, 40, 10));
  ASSERT_TRUE(s().WaitUntil([&] { return RowOf(10) == row; }));
  // X10 reports whose bytes read "Q" (a click at column 49), "X" (56) and "T" (52).
  s().Send("\x1b[M Q!\x1b[M#Q!\x1b[M X!\x1b[M#X!\x1b[M T!\x1b[M#T!");
  s().Send(SgrPress(kWheelDown, 40, 10));
  ASSERT_TRUE(s().WaitUntil([&] { return RowOf(13) == row; }));
  EXPECT_FALSE(s().Exited());
  EXPECT_EQ(s().Row(s().Rows()).find("Select program"), std::string::npos);
  EXPECT_TRUE(Quit());
}

TEST_F(TerminalViewer, MouseReportsAreNotAskedForWhenRefusedOrUnknown) {
  struct Case {
    const char* name;
    std::string term;
    std::vector<std::string> env;
  };
  for (const Case& c : {Case{"BOOKVIEW_MOUSE=0", "xterm-256color", {"BOOKVIEW_MOUSE=0"}},
                        Case{"vt100", "vt100", {}}}) {
    PtyOptions options;
    options.term = c.term;
    options.env = c.env;
    Start(options);
    ASSERT_TRUE(Started()) << c.name;
    EXPECT_EQ(s().Mouse(), MouseReports::kNone) << c.name;
    EXPECT_TRUE(Quit()) << c.name;
  }
}

// At 120 columns the grid stands at columns 21 to 100, the columns beside it in the look of
// the row's edge: the bar's colour beside the title and legend, the page's beside the text.
TEST_F(TerminalViewer, AWideTerminalShowsThePageInTheMiddle) {
  Start();
  ASSERT_TRUE(Started());
  const std::string title = s().Row(1), text = s().Row(RowOf(1));
  const ScreenCell bar = s().CellAt(1, 1), page = s().CellAt(80, RowOf(1));
  s().Resize(120, 25);
  ASSERT_TRUE(s().WaitUntil([&] { return s().Row(1).substr(20, 20) == title.substr(0, 20); }));
  ASSERT_TRUE(s().WaitQuiet());
  EXPECT_EQ(s().Row(1), std::string(20, ' ') + title + std::string(20, ' '));
  EXPECT_EQ(s().Row(RowOf(1)), std::string(20, ' ') + text + std::string(20, ' '));
  for (const int col : {1, 20, 101, 120}) {
    EXPECT_EQ(s().CellAt(col, 1).bg, bar.bg) << col;
    EXPECT_EQ(s().CellAt(col, 25).bg, s().CellAt(21, 25).bg) << col;
    EXPECT_EQ(s().CellAt(col, RowOf(1)).bg, page.bg) << col;
  }
  // A click is told in grid cells: beside the grid it is on no link, in the grid it runs one.
  ASSERT_TRUE(OpenLauncher());
  s().Send(SgrPress(0, 10, 3));
  s().Send(SgrPress(0, 30, 3));
  ASSERT_TRUE(s().WaitForText("GONE not found"));
  s().Send(" ");
  ASSERT_TRUE(s().WaitUntil([&] { return RowOf(1) > 0; }));
  s().Resize(100, 25);
  ASSERT_TRUE(s().WaitUntil(
      [&] { return s().Row(RowOf(1)).starts_with(std::string(10, ' ') + text.substr(0, 20)); }));
  EXPECT_TRUE(Quit());
}

// A click on a link line of the page runs it, as X does; a click on any other line does
// nothing.
TEST_F(TerminalViewer, AClickOnALinkLineRunsIt) {
  Start();
  ASSERT_TRUE(Started());
  const std::string page = s().Text();
  s().Send(SgrPress(0, 30, RowOf(5)));
  s().Send(SgrPress(0, 30, 3));
  ASSERT_TRUE(s().WaitForText("GONE not found"));
  EXPECT_EQ(s().Row(25).find("Select program"), std::string::npos);
  s().Send(" ");
  ASSERT_TRUE(s().WaitUntil([&] { return s().Text() == page; }));
  EXPECT_TRUE(Quit());
}

// TERM=xterm has eight colours: grey on black is sent as such, so that the page and its
// emphasis share one background on a light terminal too.
TEST_F(TerminalViewer, EightColoursAreSentExplicitly) {
  PtyOptions options;
  options.term = "xterm";
  Start(options);
  ASSERT_TRUE(Started());
  const ScreenCell cell = s().CellAt(5, RowOf(1));
  EXPECT_EQ(PtySession::PcColour(cell.bg), 0);
  EXPECT_EQ(PtySession::PcColour(cell.fg), 7);
  EXPECT_TRUE(Quit());
}

// Eight colours fold the bright ones onto the dark: no text may then stand in its background's
// colour, on the page, the bars or in the help window (the dark grey bar of schemes 1, 3 and 6
// under black text, scheme 18's yellow on brown).
TEST_F(TerminalViewer, EightColoursKeepEveryTextApartFromItsBackground) {
  for (const char* term : {"xterm", "linux"}) {
    for (const char* scheme : {"1", "3", "6", "18"}) {
      SCOPED_TRACE(::testing::Message() << term << ", scheme " << scheme);
      PtyOptions options;
      options.term = term;
      Start(options, {TERMINAL_VIEWER, scheme});
      ASSERT_TRUE(Started());
      const auto expect_apart = [&] {
        for (int r = 1; r <= s().Rows(); ++r) {
          for (int c = 1; c <= s().Columns(); ++c) {
            const ScreenCell cell = s().CellAt(c, r);
            if (cell.text == " ") continue;
            EXPECT_NE(cell.fg, cell.bg) << "column " << c << ", row " << r << ": " << s().Row(r);
          }
        }
      };
      expect_apart();
      s().Send(keys::kF1);
      ASSERT_TRUE(s().WaitForText(" Help ") && s().WaitQuiet());
      expect_apart();
      s().Send(keys::kEsc);
      ASSERT_TRUE(s().WaitUntil([&] { return s().Row(2).find("Help") == std::string::npos; }));
      EXPECT_TRUE(Quit());
    }
  }
}

// Where the terminal has 256 colours the PC's own are sent from the part of the palette that
// themes leave alone, and where it takes red, green and blue they are sent exactly: scheme 18's
// yellow on brown is #FFFF55 on #AA5500, not the terminal's yellow on its dark yellow.
TEST_F(TerminalViewer, ThePcColoursWhereTheTerminalCanShowThem) {
  struct Case {
    const char* term;
    std::vector<std::string> env;
    int fg, bg, fg_rgb, bg_rgb;
  };
  const Case cases[] = {
      {"xterm-256color", {}, 227, 130, -1, -1},
      {"tmux-256color", {}, 227, 130, -1, -1},
      {"xterm-256color", {"COLORTERM=truecolor"}, -2, -2, 0xFFFF55, 0xAA5500},
      {"xterm", {"COLORTERM=24bit"}, -2, -2, 0xFFFF55, 0xAA5500},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.term << (c.env.empty() ? "" : " " + c.env.front()));
    PtyOptions options;
    options.term = c.term;
    options.env = c.env;
    Start(options, {TERMINAL_VIEWER, "18"});
    ASSERT_TRUE(Started());
    const ScreenCell cell = s().CellAt(6, RowOf(1));
    EXPECT_EQ(cell.text, "L");
    EXPECT_EQ(cell.fg, c.fg);
    EXPECT_EQ(cell.bg, c.bg);
    EXPECT_EQ(cell.fg_rgb, c.fg_rgb);
    EXPECT_EQ(cell.bg_rgb, c.bg_rgb);
    EXPECT_FALSE(cell.bold);
    EXPECT_TRUE(Quit());
  }
}

TEST_F(TerminalViewer, TakingTheTerminalBackEndsWhatAProgramLeftOn) {
  Start();
  ASSERT_TRUE(Started());
  ASSERT_TRUE(OpenLauncher());
  s().Send("\r");
  // The string the program left open would swallow the whole screen.
  ASSERT_TRUE(s().WaitUntil([&] { return RowOf(1) > 0 && s().AlternateScreen(); }));
  ASSERT_TRUE(s().WaitQuiet());
  EXPECT_EQ(s().Mouse(), MouseReports::kClicks);
  s().Send(SgrPress(kWheelDown, 40, 10));
  ASSERT_TRUE(s().WaitUntil([&] { return RowOf(1) == 0; }));
  EXPECT_TRUE(Quit());
}

TEST_F(TerminalViewer, EscapeBytesInALinkNameReachTheTerminalAsGlyphs) {
  Start();
  ASSERT_TRUE(Started());
  ASSERT_TRUE(OpenLauncher());
  s().Send("\x1b[B\r");
  ASSERT_TRUE(s().WaitForText("GONE not found"));
  s().Send(" ");
  ASSERT_TRUE(s().WaitUntil([&] { return RowOf(1) > 0; }));
  const int bells = s().Bells();
  EXPECT_TRUE(Quit());
  EXPECT_NE(s().Text().find("Executing ←[2J•GONE"), std::string::npos) << s().Text();
  EXPECT_EQ(s().Bells(), bells);
}

// With standard input closed or not a terminal, the keys come from the controlling terminal,
// as a pager's do: the reader pages and quits as usual.
TEST_F(TerminalViewer, ClosedOrRedirectedStandardInputKeepsTheKeyboard) {
  for (const char* script : {"exec \"$0\" <&-", "exec \"$0\" </dev/null"}) {
    SCOPED_TRACE(script);
    Start({}, {"/bin/sh", "-c", script, TERMINAL_VIEWER});
    ASSERT_TRUE(Started());
    s().Send("\x1b[6~");
    ASSERT_TRUE(s().WaitUntil([&] { return RowOf(1) == 0; }));
    EXPECT_TRUE(Quit());
  }
}

// Keys pasted faster than the viewer handles them wait in the terminal; a SIGTERM goes before
// them, so only the key at hand is finished: each Alt-C draws the whole page again.
TEST_F(TerminalViewer, ASignalGoesBeforeQueuedKeys) {
  Start();
  ASSERT_TRUE(Started());
  std::string paste;
  for (int i = 0; i < 6000; ++i)
    paste +=
        "\x1b"
        "c";
  s().Send(paste);
  const std::size_t before = s().BytesReceived();
  s().Signal(SIGTERM);
  ASSERT_TRUE(s().WaitExit());
  EXPECT_EQ(s().ExitCode(), 128 + SIGTERM);
  EXPECT_TRUE(s().TerminalRestored());
  EXPECT_LT(s().BytesReceived() - before, 64u * 1024) << "queued keys were handled";
}

}  // namespace
}  // namespace bv::e2e
