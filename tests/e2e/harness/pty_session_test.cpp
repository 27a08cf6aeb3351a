// SPDX-License-Identifier: MIT
// The harness itself: what a program writes is what the screen shows, and what it is given is
// what it asked for.
#include "tests/e2e/harness/pty_session.h"

#include <gtest/gtest.h>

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
