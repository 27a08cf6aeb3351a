// SPDX-License-Identifier: MIT
// Program runs end to end: the real viewer in a pseudo-terminal runs the programs its book
// links to, swapped out to the private file or to expanded memory.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <csignal>
#include <cstring>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/e2e/harness/pty_session.h"
#include "tests/support/temp_dir.h"

namespace bv::e2e {
namespace {

constexpr std::string_view kPause = "Press any key to return to text viewer";

class LaunchE2eTest : public ::testing::Test {
 protected:
  LaunchE2eTest() {
    chmod(swap_dir_.Path().c_str(), 0700);
    // Reports the signals it started with, whether the swap file is there and whether the
    // terminal is in its line mode.
    bin_.File(
        "check.sh",
        "#!/bin/sh\n"
        // The shell's mask and ignored signals as it started, through builtins alone.
        "while read -r l; do case $l in SigBlk*|SigIgn*) echo \"$l\";; esac;"
        " done < /proc/$$/status > \"$REPORT.signals\"\n"
        "if [ -s \"$BOOKVIEW_SWAPDIR/lxswap1.\\$\\$\\$\" ]; then f=present; else f=absent; fi\n"
        "if stty -a | grep -q -- ' icanon'; then t=cooked; else t=raw; fi\n"
        "echo \"$f $t\" > \"$REPORT\"\n"
        "echo 'what the program wrote'\n",
        0755);
    // Waits for a line from the terminal: only an interrupt ends it.
    bin_.File("wait.sh", "#!/bin/sh\necho started\nread line\n", 0755);
    bin_.File("lines.sh", "#!/bin/sh\nseq 1 30\n", 0755);
    bin_.File("partial.sh", "#!/bin/sh\nprintf 'the last line goes on without its end'\n", 0755);
  }

  void Start(const std::string& binary, std::vector<std::string> env = {}) {
    env.push_back("BOOKVIEW_SWAPDIR=" + swap_dir_.Path());
    env.push_back("REPORT=" + Report());
    env.push_back("PATH=" + bin_.Path() + ":/usr/bin:/bin");
    env.push_back("LC_ALL=C.UTF-8");
    env.push_back("BOOKVIEW_EMS_PAGES");
    for (const std::string& e : extra_env_) env.push_back(e);
    session_.emplace(std::vector<std::string>{binary}, PtyOptions{.env = std::move(env)});
  }
  void StartLinksBook() {
    Start(LINKS_VIEWER);
    ASSERT_TRUE(s().WaitForText("Check the swap file"));
    ASSERT_TRUE(s().WaitQuiet());
  }
  // The third link, wait.sh, until it has started and waits for a line.
  void RunTheWaitingProgram() {
    StartLinksBook();
    s().Send("x");
    ASSERT_TRUE(s().WaitForText("Select program to execute"));
    s().Send("\x1b[B\x1b[B");
    ASSERT_TRUE(s().WaitQuiet());
    s().Send("\r");
    ASSERT_TRUE(s().WaitForText("started"));
  }
  std::string Report() const { return swap_dir_ / "report"; }
  std::string ReadReport() const {
    std::ifstream in(Report());
    std::string line;
    std::getline(in, line);
    return line;
  }
  bool SwapFileLeft() const { return std::filesystem::exists(swap_dir_ / "lxswap1.$$$"); }
  PtySession& s() { return *session_; }

  testing::TempDir swap_dir_, bin_;
  std::vector<std::string> extra_env_;
  std::optional<PtySession> session_;
};

TEST_F(LaunchE2eTest, RunsThroughTheSwapFileWithTheTerminalGivenBack) {
  StartLinksBook();
  s().Send("x");  // four links: the menu, the first one highlighted
  ASSERT_TRUE(s().WaitForText("Select program to execute"));
  s().Send("\r");
  ASSERT_TRUE(s().WaitForText(kPause));
  // The pause stands on the terminal as the program left it, its output still to be read.
  EXPECT_EQ(s().Row(1).substr(0, 18), "Executing CHECK.SH");
  EXPECT_EQ(s().Row(2).substr(0, 22), "what the program wrote");
  EXPECT_EQ(s().Row(3).find(kPause), 21u);
  EXPECT_FALSE(s().AlternateScreen());
  EXPECT_EQ(ReadReport(), "present cooked");
  // Whatever the viewer ignores (SIGXFSZ always, SIGINT and SIGQUIT while the program runs) or
  // catches, the program starts with every signal at its default and none blocked.
  EXPECT_EQ(testing::ReadAll(Report() + ".signals"),
            "SigBlk:\t0000000000000000\nSigIgn:\t0000000000000000\n");
  s().Send(" ");
  ASSERT_TRUE(s().WaitForText("Check the swap file"));
  EXPECT_FALSE(SwapFileLeft());
  s().Send("q");
  s().Send("y");
  ASSERT_TRUE(s().WaitExit());
  EXPECT_EQ(s().ExitCode(), 0);
  EXPECT_TRUE(s().TerminalRestored());
}

TEST_F(LaunchE2eTest, RunsThroughExpandedMemory) {
  extra_env_ = {"BOOKVIEW_EMS_PAGES=16"};
  StartLinksBook();
  s().Send("x");
  ASSERT_TRUE(s().WaitForText("Select program to execute"));
  s().Send("\r");
  ASSERT_TRUE(s().WaitForText(kPause));
  EXPECT_EQ(ReadReport(), "absent cooked");
}

// The pause stands on a line of its own below what the program left, the screen scrolled where
// that takes it: the program's last line is never written over, whether it fills the screen or
// ends without its line end.
TEST_F(LaunchE2eTest, ThePauseStandsOnAFreshLineBelowTheOutput) {
  struct Case {
    const char* name;
    std::string downs;
    std::string last_line;
    int last_row;
  };
  const Case cases[] = {
      {"many lines", "\x1b[B\x1b[B\x1b[B", "30", 24},
      {"no line end", "\x1b[B\x1b[B\x1b[B\x1b[B", "the last line goes on without its end", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartLinksBook();
    s().Send("x");
    ASSERT_TRUE(s().WaitForText("Select program to execute"));
    s().Send(c.downs);
    ASSERT_TRUE(s().WaitQuiet());
    s().Send("\r");
    ASSERT_TRUE(s().WaitForText(kPause));
    ASSERT_TRUE(s().WaitQuiet());
    EXPECT_EQ(s().Row(c.last_row), c.last_line + std::string(80 - c.last_line.size(), ' '));
    EXPECT_EQ(s().Row(c.last_row + 1).find(kPause), 21u) << s().Text();
    s().Send(" ");
    ASSERT_TRUE(s().WaitForText("Check the swap file"));
    session_.reset();
  }
}

TEST_F(LaunchE2eTest, NoPauseComesStraightBack) {
  StartLinksBook();
  s().Send("x");
  ASSERT_TRUE(s().WaitForText("Select program to execute"));
  s().Send("\x1b[B");  // Down to the second link
  ASSERT_TRUE(s().WaitQuiet());
  s().Send("\r");
  ASSERT_TRUE(s().WaitForText("Check the swap file"));
  ASSERT_TRUE(s().WaitQuiet());
  EXPECT_EQ(ReadReport(), "present cooked");
  EXPECT_EQ(s().Text().find(kPause), std::string::npos);
}

TEST_F(LaunchE2eTest, CtrlCEndsTheProgramButNotTheViewer) {
  ASSERT_NO_FATAL_FAILURE(RunTheWaitingProgram());
  s().Send("\x03");
  ASSERT_TRUE(s().WaitForText(kPause)) << s().Text();
  EXPECT_FALSE(s().Exited());
}

// The swap file holds a copy of the viewer's memory: a signal that ends or is to end the viewer
// while the program runs takes the file away at once.
TEST_F(LaunchE2eTest, ATerminatingSignalDuringARunRemovesTheSwapFile) {
  for (const int sig : {SIGTERM, SIGUSR1}) {
    SCOPED_TRACE(strsignal(sig));
    ASSERT_NO_FATAL_FAILURE(RunTheWaitingProgram());
    ASSERT_TRUE(SwapFileLeft());
    s().Signal(sig);
    EXPECT_TRUE(s().WaitUntil([&] { return !SwapFileLeft(); }));
    session_.reset();
  }
}

TEST_F(LaunchE2eTest, AMissingProgramShowsTheNotFoundScreen) {
  StartLinksBook();
  s().Send("x");
  ASSERT_TRUE(s().WaitForText("Select program to execute"));
  s().Send("\x1b[A");  // Up from the first: the last link
  ASSERT_TRUE(s().WaitQuiet());
  s().Send("\r");
  ASSERT_TRUE(s().WaitForText("NOWHERE-TO-BE-FOUND not found.  Press any key."));
  s().Send(" ");
  ASSERT_TRUE(s().WaitForText("Check the swap file"));
}

TEST_F(LaunchE2eTest, TheGuideRunsItsDateLink) {
  Start(BOOKVIEW_BINARY);
  ASSERT_TRUE(s().WaitForText("Program links"));
  ASSERT_TRUE(s().WaitQuiet());
  s().Send("\x1b[B\x1b[B\x1b[B\x1b[B\x1b[B\x1b[B\x1b[B\r");  // the eighth entry
  ASSERT_TRUE(s().WaitForText("Describe this system")) << s().Text();
  ASSERT_TRUE(s().WaitQuiet());
  s().Send("x");
  ASSERT_TRUE(s().WaitForText("Select program to execute"));
  s().Send("\r");
  // The guide itself speaks of the pause, so the run screen is told by its first row.
  ASSERT_TRUE(s().WaitForText("Executing DATE"));
  ASSERT_TRUE(s().WaitQuiet());
  EXPECT_EQ(s().Row(3).find(kPause), 21u);
  s().Send(" ");
  ASSERT_TRUE(s().WaitForText("Describe this system"));
}

}  // namespace
}  // namespace bv::e2e
