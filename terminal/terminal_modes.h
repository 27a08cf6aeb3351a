// SPDX-License-Identifier: MIT
// The terminal driver's side of a full-screen program: the modes it reads keys in, and the
// terminal's size.
#pragma once

#include <termios.h>

namespace bv::terminal {

// Keys one by one as typed, no echo, no signals from the keyboard, and output exactly as
// written; the rest of `modes` as it is.
struct termios RawModes(struct termios modes);

struct TerminalSize {
  int rows = 24;
  int columns = 80;
};

// The size of the terminal on `fd` as the terminal driver knows it; else as the environment
// (LINES, COLUMNS) or the terminfo entry (`entry`, a side 0 or less where it gives none) tells
// it; else 24 by 80.
TerminalSize ReadTerminalSize(int fd, TerminalSize entry);

}  // namespace bv::terminal
