// SPDX-License-Identifier: MIT
// The terminal back end end to end: the demo program in a pseudo-terminal, its screen read back
// through a terminal emulator.
#include <gtest/gtest.h>
#include <signal.h>

#include <string>
#include <vector>

#include "tests/e2e/harness/pty_session.h"

namespace bv::e2e {
namespace {

const std::string kUtf8 = "LC_ALL=C.UTF-8";

// AddressSanitizer takes some crash signals over: it reports them and exits.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
constexpr bool kAddressSanitizer = __has_feature(address_sanitizer);
#else
constexpr bool kAddressSanitizer = false;
#endif

// The text of a row from `column` on, `length` cells long.
std::string Cells(const PtySession& s, int column, int row, int length) {
  std::string text;
  for (int c = column; c < column + length; ++c) text += s.CellAt(c, row).text;
  return text;
}

class Demo : public testing::Test {
 protected:
  void Start(std::vector<std::string> env, std::vector<std::string> args = {},
             PtyOptions options = {}) {
    std::vector<std::string> argv = {TERMINAL_DEMO};
    argv.insert(argv.end(), args.begin(), args.end());
    options.env = std::move(env);
    session_.emplace(argv, options);
    done_ = 0;
    ASSERT_TRUE(session_->WaitForText("rows " + std::to_string(options.rows) + " done 0 "));
    ASSERT_TRUE(session_->WaitQuiet());
  }
  // Sends keys and waits until the demo has handled them and what it drew has arrived.
  void Key(std::string_view bytes, int events = 1) {
    session_->Send(bytes);
    Handled(events);
  }
  void Handled(int events = 1) {
    done_ += events;
    ASSERT_TRUE(session_->WaitForText(" done " + std::to_string(done_) + " "));
    ASSERT_TRUE(session_->WaitQuiet(std::chrono::milliseconds{30}));
  }
  PtySession& s() { return *session_; }

  std::optional<PtySession> session_;
  int done_ = 0;  // the events the demo has handled
};

TEST_F(Demo, CodePage437IsShownAsUnicode) {
  Start({kUtf8});
  EXPECT_EQ(Cells(s(), 8, 1, 21), "┌─┐│└┘╔═╗║╚╝↑↓§░▒▓█☺⌂");
}

TEST_F(Demo, WithoutUtf8BoxesUseTheLineDrawingSet) {
  Start({"LC_ALL=C"});
  EXPECT_EQ(Cells(s(), 8, 1, 12), "┌─┐│└┘┌─┐│└┘");
  EXPECT_EQ(Cells(s(), 22, 1, 1), "S");  // the section mark as a look-alike
  EXPECT_EQ(Cells(s(), 23, 1, 3), "▒▒▒");
}

struct Look {
  const char* letter;
  int fg, bg;  // PC colours; -1 the terminal's default
  bool bold, blink, reverse, underline;
};

void ExpectLooks(const PtySession& s, const std::vector<Look>& looks) {
  for (const Look& want : looks) {
    const int column = 9 + (want.letter[0] - 'A');
    const ScreenCell cell = s.CellAt(column, 2);
    SCOPED_TRACE(want.letter);
    EXPECT_EQ(cell.text, want.letter);
    EXPECT_EQ(PtySession::PcColour(cell.fg), want.fg);
    EXPECT_EQ(PtySession::PcColour(cell.bg), want.bg);
    EXPECT_EQ(cell.bold, want.bold);
    EXPECT_EQ(cell.blink, want.blink);
    EXPECT_EQ(cell.reverse, want.reverse);
    EXPECT_EQ(cell.underline, want.underline);
  }
}

// The letters A-G stand in attributes 1Fh 4Eh CFh 70h 09h 0Fh 01h.
TEST_F(Demo, AttributesBecomeTheSixteenColoursWithBrightBackgrounds) {
  Start({kUtf8});
  ExpectLooks(s(), {
                       {"A", 15, 1, false, false, false, false},
                       {"B", 14, 4, false, false, false, false},
                       {"C", 15, 12, false, false, false, false},
                       {"D", 0, 7, false, false, false, false},
                       {"E", 9, 0, false, false, false, false},
                       {"G", 1, 0, false, false, false, false},
                   });
}

TEST_F(Demo, BitSevenBlinksWhenBrightBackgroundsAreOff) {
  Start({kUtf8}, {"--blink"});
  ExpectLooks(s(), {{"C", 15, 4, false, true, false, false}});
}

TEST_F(Demo, EightColourTerminalsShowBrightForegroundsBold) {
  PtyOptions options;
  options.term = "xterm";
  Start({kUtf8}, {}, options);
  ExpectLooks(s(), {
                       {"A", 7, 1, true, false, false, false},
                       {"C", 7, 4, true, false, false, false},  // the nearest background
                   });
}

TEST_F(Demo, MonochromeWithNoColourOrWithoutColours) {
  for (const bool no_color : {true, false}) {
    SCOPED_TRACE(no_color ? "NO_COLOR" : "vt100");
    PtyOptions options;
    if (!no_color) options.term = "vt100";
    Start({kUtf8, no_color ? "NO_COLOR=1" : "NO_COLOR"}, {}, options);
    ExpectLooks(s(), {
                         {"A", -1, -1, true, false, false, false},  // 1Fh: bright
                         {"D", -1, -1, false, false, true, false},  // 70h: light background
                         {"E", -1, -1, true, false, false, true},   // 09h: bright underline
                         {"F", -1, -1, true, false, false, false},  // 0Fh: bright
                         {"G", -1, -1, false, false, false, true},  // 01h: underline
                     });
  }
}

TEST_F(Demo, CursorHiddenShownAndPlaced) {
  Start({kUtf8});
  EXPECT_FALSE(s().CursorVisible());
  // The cursor's style may follow the rest of the update in a write of its own.
  auto cursor_is = [&](bool visible, int col, int row, CursorShape shape) {
    return s().WaitUntil([&] {
      return s().CursorVisible() == visible && s().CursorColumn() == col &&
             s().CursorRow() == row && s().Cursor() == shape;
    });
  };
  Key("c");
  EXPECT_TRUE(cursor_is(true, 10, 5, CursorShape::kUnderline));
  Key("b");
  EXPECT_TRUE(cursor_is(true, 3, 4, CursorShape::kBlock));
  Key("h");
  EXPECT_FALSE(s().CursorVisible());
}

// Keys as the terminals send them. Where the terminal's Meta key sets the eighth bit (terminfo
// says km, or it is an xterm), Alt-C may arrive as U+00E3, or as the byte E3h outside UTF-8, and
// é is Alt-I; elsewhere é is the character.
TEST_F(Demo, KeysArriveAsPcKeys) {
  struct Case {
    std::string term, locale;
    std::vector<std::pair<std::string, std::string>> keys;
  };
  const Case cases[] = {
      {"xterm-256color",
       kUtf8,
       {{"\x1b[1;5D", "key ext 73"},
        {"\x1bOP", "key ext 3B"},
        {"\x1b", "key 1B"},
        {"\xc3\xa3", "key ext 2E"},
        {"\xc3\xa9", "key ext 17"},
        {"\x1b"
         "c",
         "key ext 2E"}}},
      {"xterm", "LC_ALL=C", {{"\xe3", "key ext 2E"}, {"\x82", "key 82"}}},
      {"linux", kUtf8, {{"\xc3\xa9", "key 82"}, {"\x1b[[A", "key ext 3B"}}},
  };
  for (const Case& c : cases) {
    PtyOptions options;
    options.term = c.term;
    Start({c.locale}, {}, options);
    for (const auto& [bytes, shown] : c.keys) {
      Key(bytes);
      EXPECT_NE(s().Row(25).find(shown), std::string::npos) << c.term << ": " << shown;
    }
  }
}

TEST_F(Demo, AResizeIsReportedAndTheGridStaysInTheMiddle) {
  Start({kUtf8});
  const std::string line = s().Row(3);
  s().Resize(100, 30);
  Handled();
  EXPECT_EQ(Cells(s(), 11, 30, 7), "rows 30");
  EXPECT_EQ(Cells(s(), 1, 3, 100), std::string(10, ' ') + line + std::string(10, ' '));
  s().Resize(60, 20);
  Handled();
  EXPECT_EQ(Cells(s(), 1, 20, 7), "rows 20");
  EXPECT_EQ(Cells(s(), 1, 1, 8), "GLYPHS ┌");
  EXPECT_EQ(s().Row(3), line.substr(0, 60));
}

TEST_F(Demo, OneLineScrolledCostsFarLessThanAPage) {
  Start({kUtf8});
  const std::string second_line = s().Row(4);
  std::size_t before = s().BytesReceived();
  Key("s");
  const std::size_t scroll = s().BytesReceived() - before;
  EXPECT_EQ(s().Row(3), second_line);
  EXPECT_EQ(s().Row(24).substr(0, 10), "scrolled 1");
  before = s().BytesReceived();
  Key("p");
  const std::size_t page = s().BytesReceived() - before;
  EXPECT_LT(scroll * 8, page) << "scroll " << scroll << " bytes, page " << page << " bytes";
}

struct Ending {
  std::string name;
  std::string keys;  // sent, or empty
  int signal;        // sent, or 0
  int exit_code;     // 128 + n: ended by signal n
};

// The signals whose default action ends a program and that it has no use for: each ends the
// demo, as it would any program, but only after the terminal is given back.
Ending EndedBy(std::string name, int sig) {
  return {std::move(name), "", sig, 128 + sig};
}

TEST_F(Demo, EveryWayOutGivesTheTerminalBack) {
  const std::vector<Ending> endings = {
      {"quit", "q", 0, 0},
      {"Ctrl-C", "\x03", 0, 0},
      {"SIGTERM", "", SIGTERM, 0},
      {"SIGHUP", "", SIGHUP, 0},
      {"SIGINT", "", SIGINT, 0},
      {"std::exit", "x", 0, 3},
      EndedBy("SIGQUIT", SIGQUIT),
      EndedBy("SIGUSR1", SIGUSR1),
      EndedBy("SIGUSR2", SIGUSR2),
      EndedBy("SIGALRM", SIGALRM),
      EndedBy("SIGPIPE", SIGPIPE),
      EndedBy("SIGVTALRM", SIGVTALRM),
      EndedBy("SIGPROF", SIGPROF),
      EndedBy("SIGXCPU", SIGXCPU),
      EndedBy("SIGXFSZ", SIGXFSZ),
      EndedBy("SIGSYS", SIGSYS),
      EndedBy("SIGTRAP", SIGTRAP),
      EndedBy("SIGIO", SIGIO),
      EndedBy("SIGSTKFLT", SIGSTKFLT),
      EndedBy("SIGPWR", SIGPWR),
      EndedBy("SIGRTMIN", SIGRTMIN),
      EndedBy("SIGRTMAX", SIGRTMAX),
  };
  for (const Ending& e : endings) {
    SCOPED_TRACE(e.name);
    Start({kUtf8});
    Key("c");  // an underline cursor to give back too
    EXPECT_TRUE(s().AlternateScreen());
    EXPECT_FALSE(s().TerminalCooked());
    if (!e.keys.empty()) s().Send(e.keys);
    if (e.signal != 0) s().Signal(e.signal);
    ASSERT_TRUE(s().WaitExit());
    EXPECT_EQ(s().ExitCode(), e.exit_code);
    EXPECT_TRUE(s().TerminalRestored());
  }
}

// A signal ignored from the start (nohup, a background job of a shell) is not turned into an
// end of the program: the demo goes on answering keys with the terminal still its own.
TEST_F(Demo, ASignalIgnoredFromTheStartStaysIgnored) {
  PtyOptions options;
  options.ignored_signals = {SIGQUIT, SIGUSR1, SIGALRM, SIGPIPE};
  Start({kUtf8}, {}, options);
  for (const int sig : options.ignored_signals) s().Signal(sig);
  Key("c");  // handled after the signals were delivered: they came to nothing
  EXPECT_TRUE(s().AlternateScreen());
  EXPECT_FALSE(s().TerminalCooked());
  s().Send("q");
  ASSERT_TRUE(s().WaitExit());
  EXPECT_EQ(s().ExitCode(), 0);
  EXPECT_TRUE(s().TerminalRestored());
}

TEST_F(Demo, ACrashGivesTheTerminalBack) {
  const std::vector<std::pair<std::string, int>> crashes = {
      {"1", SIGSEGV}, {"2", SIGBUS}, {"3", SIGFPE}, {"4", SIGILL}, {"5", SIGABRT}};
  for (const auto& [key, sig] : crashes) {
    SCOPED_TRACE(sig);
    Start({kUtf8});
    Key("c");  // an underline cursor to give back too
    s().Send(key);
    ASSERT_TRUE(s().WaitExit());
    if (kAddressSanitizer) {
      EXPECT_NE(s().ExitCode(), 0);
    } else {
      EXPECT_EQ(s().ExitCode(), 128 + sig);
    }
    EXPECT_TRUE(s().TerminalRestored());
    EXPECT_EQ(s().Cursor(), CursorShape::kBlock);
  }
}

TEST_F(Demo, CtrlZGivesTheTerminalBackAndRedrawsOnReturn) {
  Start({kUtf8});
  const std::size_t before = s().BytesReceived();
  // The demo's process group has no shell to stop it for, so it goes on at once, as after fg.
  Key("\x1a");
  EXPECT_GT(s().BytesReceived(), before + 2000);  // the whole screen again
  EXPECT_TRUE(s().AlternateScreen());
  EXPECT_FALSE(s().TerminalCooked());
  EXPECT_EQ(Cells(s(), 8, 1, 3), "┌─┐");
  s().Send("q");
  ASSERT_TRUE(s().WaitExit());
  EXPECT_TRUE(s().TerminalRestored());
}

TEST_F(Demo, ReleaseGivesTheTerminalBackAndAcquireTakesItAgain) {
  Start({kUtf8});
  const std::string glyphs = s().Row(1);
  s().Send("r");
  ASSERT_TRUE(s().WaitForText("released, press Enter"));
  EXPECT_TRUE(s().TerminalRestored());
  s().Send("\r");
  Handled();
  EXPECT_TRUE(s().AlternateScreen());
  EXPECT_FALSE(s().TerminalCooked());
  EXPECT_EQ(s().Row(1), glyphs);
  Key("\x1b[A");
  EXPECT_NE(s().Row(25).find("key ext 48"), std::string::npos);
}

TEST(DemoRefused, ATerminalThatCannotShowTheGridIsRefusedAndLeftAsItWas) {
  for (const char* term : {"nosuchterm", "dumb"}) {
    SCOPED_TRACE(term);
    PtySession s({TERMINAL_DEMO},
                 {.term = term, .env = {"LSAN_OPTIONS=suppressions=" LSAN_SUPPRESSIONS}});
    ASSERT_TRUE(s.WaitExit());
    EXPECT_EQ(s.ExitCode(), 2);
    EXPECT_NE(s.Text().find("cannot use the terminal of type \"" + std::string(term) + "\""),
              std::string::npos);
    EXPECT_TRUE(s.TerminalRestored());
  }
  PtySession unknown({TERMINAL_DEMO}, {.term = "nosuchterm",
                                       .env = {"LSAN_OPTIONS=suppressions=" LSAN_SUPPRESSIONS}});
  ASSERT_TRUE(unknown.WaitExit());
  std::string said = unknown.Text();
  std::erase(said, '\n');  // the message is wider than the terminal
  EXPECT_NE(said.find("unknown here (TERM=xterm may serve)"), std::string::npos) << said;
}

TEST_F(Demo, TheBellRings) {
  Start({kUtf8});
  Key("g");
  EXPECT_EQ(s().Bells(), 1);
}

}  // namespace
}  // namespace bv::e2e
