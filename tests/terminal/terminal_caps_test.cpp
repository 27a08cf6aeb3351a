// SPDX-License-Identifier: MIT
// The capabilities read from real terminfo entries, the extended ones (by name only) too.
#include "terminal/terminal_caps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace bv::console {
namespace {

TEST(LoadTerminalCaps, FindsTheExtendedCapabilitiesWhereTheEntryHasThem) {
  struct Case {
    const char* term;
    bool cursor_style, mouse, ctrl_left;
  } cases[] = {
      {"xterm-256color", true, true, true},
      {"vt100", false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.term);
    ASSERT_TRUE(SetUpTerminfo(c.term, 1));
    const TerminalCaps caps = LoadTerminalCaps();
    const auto keys = LoadTerminfoKeys();
    FreeTerminfo();
    EXPECT_EQ(caps.ss.Present(), c.cursor_style);
    EXPECT_EQ(caps.se, c.cursor_style ? "\x1b[2 q" : "");
    EXPECT_EQ(caps.mouse, c.mouse);
    const bool ctrl_left = std::any_of(keys.begin(), keys.end(), [](const KeySequence& k) {
      return k.bytes == "\x1b[1;5D" && k.key == PcKey{0x73, true};
    });
    EXPECT_EQ(ctrl_left, c.ctrl_left);
  }
}

}  // namespace
}  // namespace bv::console
