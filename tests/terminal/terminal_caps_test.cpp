// SPDX-License-Identifier: MIT
// The capabilities read from real terminfo entries, the extended ones (by name only) too.
#include "terminal/terminal_caps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace bv::terminal {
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
    const TerminfoEntry entry(c.term);
    ASSERT_TRUE(entry.Found());
    const TerminalCaps caps = entry.Caps();
    const auto keys = entry.Keys();
    EXPECT_EQ(caps.ss.Present(), c.cursor_style);
    EXPECT_EQ(caps.se, c.cursor_style ? "\x1b[2 q" : "");
    EXPECT_EQ(caps.mouse, c.mouse);
    const bool ctrl_left = std::any_of(keys.begin(), keys.end(), [](const KeySequence& k) {
      return k.bytes == "\x1b[1;5D" && k.key == PcKey{0x73, true};
    });
    EXPECT_EQ(ctrl_left, c.ctrl_left);
    EXPECT_EQ(caps.entry_columns, 80);
    EXPECT_EQ(caps.entry_rows, 24);
  }
  EXPECT_FALSE(TerminfoEntry("no-such-terminal").Found());
  EXPECT_FALSE(TerminfoEntry("../x/xterm").Found());
}

// The colour strings of the 256-colour entries are filled in without terminfo's interpreter:
// exactly as it fills them in, for every colour.
TEST(ColourString, FillsTheIndexedFormsAsTerminfoDoes) {
  const std::string forms[] = {
      "\x1b[%?%p1%{8}%<%t3%p1%d%e%p1%{16}%<%t9%p1%{8}%-%d%e38;5;%p1%d%;m",
      "\x1b[%?%p1%{8}%<%t4%p1%d%e%p1%{16}%<%t10%p1%{8}%-%d%e48;5;%p1%d%;m",
      "\x1b[3%p1%dm",
  };
  for (const std::string& form : forms) {
    SCOPED_TRACE(form);
    const ParamString interpreted(form, 1);
    for (int colour = 0; colour < 256; ++colour) {
      std::string want;
      interpreted.Append(want, colour);
      ASSERT_EQ(ColourString(form, colour, false), want) << colour;
    }
  }
  EXPECT_EQ(ColourString(forms[0], 12, false), "\x1b[94m");
  EXPECT_EQ(ColourString(forms[1], 200, false), "\x1b[48;5;200m");
  EXPECT_EQ(ColourString(forms[2], 1, true), "\x1b[34m");  // the PC's blue
}

}  // namespace
}  // namespace bv::terminal
