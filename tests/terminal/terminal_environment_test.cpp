// SPDX-License-Identifier: MIT
#include "terminal/terminal_environment.h"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>

namespace bv::terminal {
namespace {

TEST(Utf8FromLocaleName, TheCodesetTellsWhereTheNameHasOne) {
  struct Case {
    std::string_view name;
    // Three answers: true for UTF-8 in either spelling and any case, false for C and POSIX, and
    // nullopt where the name alone does not settle it. Even a codeset that is plainly another,
    // such as ISO-8859-1, gives nullopt and not false.
    std::optional<bool> utf8;
  } cases[] = {
      {"", false},
      {"C", false},
      {"POSIX", false},
      {"C.UTF-8", true},
      {"C.utf8", true},
      {"en_US.UTF-8", true},
      {"de_DE.Utf-8@euro", true},
      {"sr_RS.utf8@latin", true},
      {"en_US", std::nullopt},
      {"de_DE.ISO-8859-1", std::nullopt},
      {"en_US.UTF-16", std::nullopt},
      {"xx.UTF8x", std::nullopt},
      {"C.", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Utf8FromLocaleName(c.name), c.utf8);
  }
}

TEST(EscDelayFrom, MillisecondsFromZeroToTenSeconds) {
  using std::chrono::milliseconds;
  struct Case {
    const char* value;
    // Zero is a delay in its own right, so "0" must give milliseconds(0) and not nullopt. The
    // upper bound is inclusive: 10000 is taken, 10001 is not.
    std::optional<milliseconds> delay;
  } cases[] = {
      {nullptr, std::nullopt},        {"", std::nullopt},
      {"0", milliseconds(0)},         {"25", milliseconds(25)},
      {"10000", milliseconds(10000)}, {"10001", std::nullopt},
      {"-5", std::nullopt},           {"12ms", std::nullopt},
      {" 5", std::nullopt},
  };
  for (const Case& c : cases) {
    // The null pointer is traced as a word, which tells it from the empty string when a case
    // fails.
    SCOPED_TRACE(c.value == nullptr ? "unset" : c.value);
    EXPECT_EQ(EscDelayFrom(c.value), c.delay);
  }
}

TEST(TerminalTypes, ColoursAsRedGreenBlueAndTheXtermFamily) {
  EXPECT_TRUE(DirectColourFrom("truecolor"));
  EXPECT_TRUE(DirectColourFrom("24bit"));
  EXPECT_FALSE(DirectColourFrom("yes"));
  EXPECT_FALSE(DirectColourFrom(""));
  EXPECT_FALSE(DirectColourFrom(nullptr));
  for (const char* term : {"xterm", "xterm-256color", "xterm-kitty"})
    EXPECT_TRUE(TypeNamesXterm(term));
  // The ending does not count: tmux-256color shares it with xterm-256color and is still refused.
  for (const char* term : {"linux", "tmux-256color", "vt100", "rxvt"})
    EXPECT_FALSE(TypeNamesXterm(term));
}

}  // namespace
}  // namespace bv::terminal
