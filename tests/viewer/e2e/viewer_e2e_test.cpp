// SPDX-License-Identifier: MIT
// The real bookview in a pseudo-terminal, read back through a terminal emulator.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>

#include "tests/e2e/harness/pty_session.h"
#include "tests/support/temp_dir.h"

namespace bv::e2e {
namespace {

// Keys as an xterm sends them.
constexpr std::string_view kDown = "\x1b[B";
constexpr std::string_view kPgDn = "\x1b[6~";
constexpr std::string_view kEnd = "\x1b[F";
constexpr std::string_view kAltC =
    "\x1b"
    "c";

PtyOptions Options(int rows = 25, int columns = 80) {
  return {.columns = columns, .rows = rows, .env = {"LC_ALL=C.UTF-8", "NO_COLOR"}};
}

std::string Trimmed(std::string row) {
  while (!row.empty() && row.back() == ' ') row.pop_back();
  return row;
}

// The viewer with the test book, on its first page.
struct Reader {
  explicit Reader(PtyOptions options = Options(), std::vector<std::string> args = {})
      : s(Argv(std::move(args)), std::move(options)) {}
  static std::vector<std::string> Argv(std::vector<std::string> args) {
    args.insert(args.begin(), E2E_BOOKVIEW);
    return args;
  }
  bool Started() { return s.WaitForText("<Q>uit") && s.WaitQuiet(); }
  bool Quit() {
    s.Send("q");
    return s.WaitExit() && s.ExitCode() == 0 && s.TerminalRestored();
  }
  PtySession s;
};

TEST(ViewerEndToEnd, StartsOnTheFirstPage) {
  Reader r;
  ASSERT_TRUE(r.Started());
  EXPECT_TRUE(r.s.AlternateScreen());
  EXPECT_FALSE(r.s.CursorVisible());
  EXPECT_EQ(Trimmed(r.s.Row(1)),
            "The end-to-end reader             §-The only section             <I>nfo, <M>enu");
  EXPECT_EQ(Trimmed(r.s.Row(3)), "     Chapter one of the reader");
  EXPECT_EQ(Trimmed(r.s.Row(24)), "     Line 23 of the reader.");
  EXPECT_EQ(r.s.Row(25),
            " L:   23  38% ↑/↓, PgUp/Dn,Hm,End, <F>ind, <R>epeat, <P>rint, <T>o file, <Q>uit ");
  // Scheme 0: the bars black on light grey, the first emphasis yellow.
  EXPECT_EQ(PtySession::PcColour(r.s.CellAt(1, 1).bg), 7);
  EXPECT_EQ(PtySession::PcColour(r.s.CellAt(6, 3).fg), 14);
  EXPECT_TRUE(r.Quit());
}

TEST(ViewerEndToEnd, PagesAndScrolls) {
  Reader r;
  ASSERT_TRUE(r.Started());
  r.s.Send(kPgDn);
  ASSERT_TRUE(r.s.WaitForText("L:   45  75%"));
  ASSERT_TRUE(r.s.WaitQuiet());
  EXPECT_EQ(Trimmed(r.s.Row(2)), "     Line 23 of the reader.");
  r.s.Send(kDown);
  ASSERT_TRUE(r.s.WaitForText("L:   46  77%"));
  ASSERT_TRUE(r.s.WaitQuiet());
  EXPECT_EQ(Trimmed(r.s.Row(2)), "     Line 24 of the reader.");
  EXPECT_EQ(Trimmed(r.s.Row(24)), "     Line 46 of the reader.");
  r.s.Send(kEnd);
  ASSERT_TRUE(r.s.WaitForText("L:   60 100%"));
  ASSERT_TRUE(r.s.WaitQuiet());
  EXPECT_EQ(Trimmed(r.s.Row(24)), "     Line 60 of the reader.");
  EXPECT_TRUE(r.Quit());
}

// Where the reader quit is kept for the next run: the book opens on its first page as always,
// and Backspace goes back to that place; with BOOKVIEW_RESUME=0 nothing is kept.
TEST(ViewerEndToEnd, BackspaceGoesBackToWhereTheLastRunQuit) {
  for (const bool resume : {true, false}) {
    SCOPED_TRACE(resume ? "kept" : "BOOKVIEW_RESUME=0");
    testing::TempDir state;
    PtyOptions options = Options();
    options.env.push_back("XDG_STATE_HOME=" + state.Path());
    if (!resume) options.env.push_back("BOOKVIEW_RESUME=0");
    {
      Reader first(options);
      ASSERT_TRUE(first.Started());
      first.s.Send(std::string(kPgDn) + std::string(kDown));
      ASSERT_TRUE(first.s.WaitForText("L:   46  77%"));
      EXPECT_TRUE(first.Quit());
    }
    EXPECT_EQ(std::filesystem::exists(state / "bookview/positions"), resume);
    Reader next(options);
    ASSERT_TRUE(next.Started());
    EXPECT_EQ(Trimmed(next.s.Row(3)), "     Chapter one of the reader");
    next.s.Send(keys::kBackspace);
    if (resume) {
      ASSERT_TRUE(next.s.WaitForText("L:   46  77%"));
      EXPECT_EQ(Trimmed(next.s.Row(2)), "     Line 24 of the reader.");
    } else {
      ASSERT_TRUE(next.s.WaitQuiet());
      EXPECT_EQ(Trimmed(next.s.Row(3)), "     Chapter one of the reader");
    }
    EXPECT_TRUE(next.Quit());
  }
}

TEST(ViewerEndToEnd, AltCStepsTheScheme) {
  Reader r;
  ASSERT_TRUE(r.Started());
  r.s.Send(kAltC);  // scheme 1: the bars black on dark grey
  ASSERT_TRUE(r.s.WaitQuiet());
  EXPECT_EQ(PtySession::PcColour(r.s.CellAt(1, 25).bg), 8);
  EXPECT_EQ(PtySession::PcColour(r.s.CellAt(6, 3).fg), 12);  // emphasis light red
  EXPECT_TRUE(r.Quit());
}

// Alt-C as xterm's Meta key sends it (U+00E3, the eighth bit of "c" set), and C, in either
// case, step the scheme as Alt-C does: the bars of schemes 2, 3 and 4 are on red, dark grey and
// blue.
TEST(ViewerEndToEnd, MetaCAndCStepTheSchemeToo) {
  Reader r;
  ASSERT_TRUE(r.Started());
  const std::pair<std::string_view, int> steps[] = {
      {kAltC, 8}, {"\xc3\xa3", 4}, {"c", 8}, {"C", 1}};
  for (const auto& step : steps) {
    const int bar = step.second;
    r.s.Send(step.first);
    EXPECT_TRUE(r.s.WaitUntil([&] { return PtySession::PcColour(r.s.CellAt(1, 25).bg) == bar; }))
        << bar;
  }
  EXPECT_TRUE(r.Quit());
}

TEST(ViewerEndToEnd, InfoWindowComesAndGoes) {
  Reader r;
  ASSERT_TRUE(r.Started());
  const std::string page = r.s.Text();
  r.s.Send("i");
  ASSERT_TRUE(r.s.WaitForText("Written for the end-to-end tests"));
  ASSERT_TRUE(r.s.WaitQuiet());
  EXPECT_EQ(r.s.Row(6).substr(0, 7), "     Li");
  EXPECT_EQ(r.s.CellAt(9, 6).text, "┌");
  EXPECT_EQ(r.s.CellAt(71, 20).text, "┘");
  r.s.Send(kDown);  // any key closes it and does nothing else
  ASSERT_TRUE(r.s.WaitQuiet());
  EXPECT_EQ(r.s.Text(), page);
  EXPECT_TRUE(r.Quit());
}

// F1 puts the help over the page; Esc gives the page back exactly as it was. H opens it too,
// PgDn scrolls it and "?" closes it.
TEST(ViewerEndToEnd, HelpComesAndGoes) {
  Reader r;
  ASSERT_TRUE(r.Started());
  const std::string page = r.s.Text();
  r.s.Send(keys::kF1);
  ASSERT_TRUE(r.s.WaitForText("Moving through the book"));
  ASSERT_TRUE(r.s.WaitQuiet());
  EXPECT_EQ(r.s.CellAt(2, 2).text, "┌");
  EXPECT_EQ(r.s.CellAt(79, 24).text, "┘");
  EXPECT_EQ(r.s.Row(1), page.substr(0, page.find('\n')));  // the title row stays in view
  r.s.Send(keys::kEsc);
  ASSERT_TRUE(r.s.WaitUntil([&] { return r.s.Text() == page; }));

  r.s.Send("H");
  ASSERT_TRUE(r.s.WaitForText("Moving through the book"));
  r.s.Send(keys::kPgDn);
  ASSERT_TRUE(r.s.WaitForText("In the contents menu"));
  r.s.Send("?");
  ASSERT_TRUE(r.s.WaitUntil([&] { return r.s.Text() == page; }));

  // q closes the window as a pager's help closes; it does not end the viewer.
  r.s.Send("h");
  ASSERT_TRUE(r.s.WaitForText("Moving through the book"));
  r.s.Send("q");
  ASSERT_TRUE(r.s.WaitUntil([&] { return r.s.Text() == page; }));
  EXPECT_FALSE(r.s.Exited());
  EXPECT_TRUE(r.Quit());
}

TEST(ViewerEndToEnd, QuitQuestion) {
  Reader r;
  ASSERT_TRUE(r.Started());
  r.s.Send("\x1b");
  ASSERT_TRUE(r.s.WaitForText("Quit? (Y/N) Y"));
  EXPECT_TRUE(r.s.CursorVisible());
  EXPECT_EQ(r.s.CursorColumn(), 15);
  EXPECT_EQ(r.s.CursorRow(), 25);
  r.s.Send("n");
  ASSERT_TRUE(r.s.WaitForText("<Q>uit"));
  r.s.Send("\x1b");
  ASSERT_TRUE(r.s.WaitForText("Quit? (Y/N) Y"));
  r.s.Send("\r");
  ASSERT_TRUE(r.s.WaitExit());
  EXPECT_EQ(r.s.ExitCode(), 0);
  EXPECT_TRUE(r.s.TerminalRestored());
}

TEST(ViewerEndToEnd, SignalsAndHangUpGiveTheTerminalBack) {
  struct Way {
    const char* name;
    int signal;  // 0: Ctrl-C typed; -1: hang-up
  };
  for (const Way& w :
       {Way{"ctrl-c", 0}, Way{"sigterm", SIGTERM}, Way{"sighup", SIGHUP}, Way{"hang-up", -1}}) {
    Reader r;
    ASSERT_TRUE(r.Started()) << w.name;
    if (w.signal == 0) {
      r.s.Send("\x03");
    } else if (w.signal > 0) {
      r.s.Signal(w.signal);
    } else {
      r.s.HangUp();
    }
    ASSERT_TRUE(r.s.WaitExit()) << w.name;
    // As shells tell a program ended by a signal; the hang-up is SIGHUP, whether the signal or
    // the terminal's failing reads come first.
    const int status = w.signal > 0 ? 128 + w.signal : w.signal < 0 ? 128 + SIGHUP : 0;
    EXPECT_EQ(r.s.ExitCode(), status) << w.name;
    if (w.signal >= 0) {
      EXPECT_TRUE(r.s.TerminalRestored()) << w.name;
    }
  }
}

TEST(ViewerEndToEnd, RefusedColourNumberIsToldInTheShell) {
  Reader r(Options(), {"19"});
  ASSERT_TRUE(r.s.WaitExit());
  EXPECT_EQ(r.s.ExitCode(), 2);
  EXPECT_FALSE(r.s.AlternateScreen());
  EXPECT_NE(r.s.Text().find("Valid colours 0..18"), std::string::npos);
  EXPECT_TRUE(r.s.TerminalRestored());
}

TEST(ViewerEndToEnd, FollowsResizesAndSmallTerminals) {
  Reader r;
  ASSERT_TRUE(r.Started());
  r.s.Resize(80, 43);
  ASSERT_TRUE(r.s.WaitForText("L:   41  68%"));
  ASSERT_TRUE(r.s.WaitQuiet());
  EXPECT_EQ(Trimmed(r.s.Row(42)), "     Line 41 of the reader.");
  r.s.Resize(60, 1);
  ASSERT_TRUE(r.s.WaitQuiet());
  r.s.Send(kPgDn);
  r.s.Send(kDown);
  r.s.Send("i");
  r.s.Send("x");
  ASSERT_TRUE(r.s.WaitQuiet());
  r.s.Resize(50, 25);
  ASSERT_TRUE(r.s.WaitForText(" L:"));
  ASSERT_TRUE(r.s.WaitQuiet());
  // PgDn moved one line on the one-row screen; Down had no text row to scroll.
  EXPECT_EQ(Trimmed(r.s.Row(2)), "     Chapter one of the reader");
  EXPECT_TRUE(r.Quit());
}

// The search prompt, and then its global or local question, followed to a taller and a shorter
// terminal: each stands on the new bottom row with what was typed and the cursor where it was.
TEST(ViewerEndToEnd, AQuestionFollowsTheTerminalToItsNewBottomRow) {
  Reader r;
  ASSERT_TRUE(r.Started());
  r.s.Send("fChap");
  ASSERT_TRUE(r.s.WaitForText("Text to find: Chap") && r.s.WaitQuiet());
  r.s.Resize(80, 30);
  ASSERT_TRUE(r.s.WaitUntil([&] { return r.s.Row(30).starts_with(" Text to find: Chap"); }));
  ASSERT_TRUE(r.s.WaitQuiet());
  EXPECT_TRUE(r.s.CursorVisible());
  EXPECT_EQ(r.s.CursorRow(), 30);
  EXPECT_EQ(r.s.CursorColumn(), 20);
  EXPECT_EQ(Trimmed(r.s.Row(29)), "     Line 28 of the reader.");  // the page of 30 rows beneath

  r.s.Send("ter\r");
  ASSERT_TRUE(r.s.WaitForText("<G>lobal or <L>ocal search? G") && r.s.WaitQuiet());
  r.s.Resize(80, 12);
  ASSERT_TRUE(r.s.WaitUntil([&] { return r.s.Row(12).starts_with(" <G>lobal or <L>ocal"); }));
  ASSERT_TRUE(r.s.WaitQuiet());
  EXPECT_EQ(r.s.CursorRow(), 12);
  EXPECT_EQ(r.s.CursorColumn(), 30);  // on the offered answer
  r.s.Send("\x1b");
  ASSERT_TRUE(r.s.WaitUntil([&] { return r.s.Row(12).starts_with(" L: "); }));
  EXPECT_TRUE(r.Quit());
}

}  // namespace
}  // namespace bv::e2e
