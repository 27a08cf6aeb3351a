// SPDX-License-Identifier: MIT
// The harness itself: what a program writes is what the screen shows, and what it is given is
// what it asked for.
#include "tests/e2e/harness/pty_session.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace bv::e2e {
namespace {

std::vector<std::string> Shell(const std::string& script) {
  return {"/bin/sh", "-c", script};
}

TEST(PtySession, ARepeatUpToTheLastColumnLeavesItForTheNextCharacter) {
  PtySession s(Shell(R"sh(printf '\033[1;63Ha\033[16bz\033[2;1Hdone')sh"));
  ASSERT_TRUE(s.WaitExit());
  EXPECT_EQ(s.Row(1), std::string(62, ' ') + std::string(17, 'a') + "z");
  EXPECT_EQ(s.Row(2).substr(0, 5), "done ");
}

TEST(PtySession, TheProgramGetsItsSizeTermAndEnvironment) {
  const char* script =
      R"sh(printf '%s %s %s [%s]' "$(stty size)" "$TERM" "$BV_SET" "$HOME"; exit 7)sh";
  PtySession s(Shell(script),
               {.columns = 90, .rows = 30, .term = "vt100", .env = {"BV_SET=yes", "HOME"}});
  ASSERT_TRUE(s.WaitExit());
  EXPECT_EQ(s.ExitCode(), 7);
  EXPECT_EQ(s.Row(1).substr(0, 18), "30 90 vt100 yes []");
  EXPECT_TRUE(s.TerminalRestored());
  EXPECT_GT(s.BytesReceived(), 17u);
}

// What the program keeps between runs goes to a scratch directory of the session's, which goes
// with it; the colours are those TERM names, whatever terminal runs the tests.
TEST(PtySession, TheStateHomeIsScratchAndColourtermIsTheTestsOwn) {
  std::string home;
  {
    PtySession s(Shell(R"sh(printf '[%s] [%s]' "$XDG_STATE_HOME" "$COLORTERM")sh"));
    ASSERT_TRUE(s.WaitExit());
    home = s.StateHome();
    ASSERT_FALSE(home.empty());
    EXPECT_EQ(s.Row(1).substr(0, home.size() + 5), "[" + home + "] []");
    EXPECT_TRUE(std::filesystem::is_directory(home));
  }
  EXPECT_FALSE(std::filesystem::exists(home));
  PtySession own(Shell(R"sh(printf '[%s] [%s]' "$XDG_STATE_HOME" "$COLORTERM")sh"),
                 {.env = {"XDG_STATE_HOME=/nowhere", "COLORTERM=truecolor"}});
  ASSERT_TRUE(own.WaitExit());
  EXPECT_TRUE(own.StateHome().empty());
  EXPECT_EQ(own.Row(1).substr(0, 22), "[/nowhere] [truecolor]");
}

TEST(PtySession, KeysReachTheProgramAndASignalEndsIt) {
  PtySession s(Shell("read line; printf 'got %s' \"$line\"; sleep 60"));
  s.Send("hello\r");
  ASSERT_TRUE(s.WaitForText("got hello"));
  s.Signal(SIGTERM);
  ASSERT_TRUE(s.WaitExit());
  EXPECT_EQ(s.ExitCode(), 128 + SIGTERM);
}

}  // namespace
}  // namespace bv::e2e
