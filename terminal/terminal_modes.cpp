// SPDX-License-Identifier: MIT
#include "terminal/terminal_modes.h"

#include <sys/ioctl.h>

#include <cstdlib>

namespace bv::terminal {
namespace {

// Prepares raw terminal settings from given ones and works out a terminal's size. The size takes
// both sides from the driver or neither; after that rows and columns are filled separately, so
// LINES=50 alone gives 50 rows beside the entry's columns.
int EnvironmentNumber(const char* name) {
  const char* v = std::getenv(name);
  return v != nullptr ? std::atoi(v) : 0;
}

}  // namespace

struct termios RawModes(struct termios modes) {
  modes.c_iflag &=
      ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  modes.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  modes.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  // A read waits for at least one byte, with no timer.
  modes.c_cc[VMIN] = 1;
  modes.c_cc[VTIME] = 0;
  return modes;
}

TerminalSize ReadTerminalSize(int fd, TerminalSize entry) {
  struct winsize ws {};
  if (ioctl(fd, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
    return {ws.ws_row, ws.ws_col};
  }
  TerminalSize size{EnvironmentNumber("LINES"), EnvironmentNumber("COLUMNS")};
  if (size.rows <= 0) size.rows = entry.rows;
  if (size.columns <= 0) size.columns = entry.columns;
  if (size.rows <= 0) size.rows = 24;
  if (size.columns <= 0) size.columns = 80;
  return size;
}

}  // namespace bv::terminal
