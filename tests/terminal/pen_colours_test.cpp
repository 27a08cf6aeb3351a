// SPDX-License-Identifier: MIT
// The strings a pen sends for a colour: the terminal's own sixteen, the PC's from a palette of
// 256, or the PC's exactly as red, green and blue.
#include "terminal/pen_colours.h"

#include <gtest/gtest.h>

#include <string>

namespace bv::terminal {
namespace {

TerminalCaps CapsOf(const char* term) {
  const TerminfoEntry entry(term);
  EXPECT_TRUE(entry.Found()) << term;
  return entry.Caps();
}

TEST(PenColourString, AsTheTerminalIsBestToldIt) {
  struct Case {
    const char* name;
    TerminalCaps caps;
    bool background;
    int colour;  // the terminal's number: 3 is the PC's brown, 11 its yellow, 7 its grey
    std::string want;
  };
  TerminalCaps direct = CapsOf("xterm-256color");
  direct.direct_colour = true;
  TerminalCaps sixteen = CapsOf("xterm-256color");
  sixteen.colors = 16;
  const Case cases[] = {
      {"256: brown", CapsOf("xterm-256color"), true, 3, "\x1b[48;5;130m"},
      {"256: yellow", CapsOf("xterm-256color"), false, 11, "\x1b[38;5;227m"},
      {"256: grey", CapsOf("xterm-256color"), false, 7, "\x1b[38;5;248m"},
      {"256: black", CapsOf("tmux-256color"), true, 0, "\x1b[48;5;16m"},
      {"direct: brown", direct, true, 3, "\x1b[48;2;170;85;0m"},
      {"direct: light blue", direct, false, 12, "\x1b[38;2;85;85;255m"},
      {"16: yellow", sixteen, false, 11, "\x1b[93m"},
      {"8: brown", CapsOf("xterm"), true, 3, "\x1b[43m"},
      {"8: the console's red", CapsOf("linux"), false, 1, "\x1b[31m"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PenColourString(c.caps, c.background, c.colour), c.want) << c.name;
  }
}

}  // namespace
}  // namespace bv::terminal
