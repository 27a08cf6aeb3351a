#include <gtest/gtest.h>
#include "tests/e2e/harness/pty_session.h"
namespace bv::e2e {
TEST(Smoke, Runs) {
  PtySession s({TERMINAL_DEMO}, {.env = {"LC_ALL=C.UTF-8"}});
  ASSERT_TRUE(s.WaitForText("rows 25"));
  s.Send("q");
  ASSERT_TRUE(s.WaitExit());
  EXPECT_EQ(s.ExitCode(), 0);
  EXPECT_TRUE(s.TerminalRestored());
}
}  // namespace bv::e2e
