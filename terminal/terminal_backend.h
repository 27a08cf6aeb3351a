// SPDX-License-Identifier: MIT
// The real screen: the cell grid shown on a terminal described by terminfo (the screen writer
// makes the bytes; no curses screen is involved), keys read from it.
//
//   bv::terminal::TerminalBackend terminal;         // takes the terminal over (raw, no echo)
//   bv::console::Console console(terminal);         // ... draw, read keys ...
//   terminal.Release(); run_program(); terminal.Acquire();
//
// Only the cells that changed since the last frame reach the terminal, in one write, and a
// Scrolled hint (or rows found to have moved) turns a scroll of the page into a terminal scroll.
// Code page 437 is shown as Unicode in a UTF-8 locale, as the terminal's line drawing and ASCII
// look-alikes otherwise. Colours follow the terminal's 16 colours, or the PC's own where the
// terminal has 256 or takes red, green and blue (pen_colours.h); without colours, or with
// NO_COLOR set, attributes are shown as a monochrome display shows them and HasColour() is false.
// A lone Esc waits ESCDELAY milliseconds (100 unless set) for the rest of a key; where terminfo
// or the terminal's type tells of a Meta key, characters with the eighth bit read as Alt keys.
//
// The grid stands in the middle of a terminal wider than it, the columns beside it in the look
// of each row's edge cells. Where terminfo (kmous, XM) or the terminal's type says the terminal
// reports the mouse, and BOOKVIEW_MOUSE is not 0, wheel notches and presses arrive as kMouse
// in grid cells; taking the terminal over ends any control string and mode that another
// program left behind.
//
// SIGWINCH arrives as kResize; SIGTERM and SIGHUP as kClosed with the signal's number, SIGINT,
// Ctrl-C and the end of the input (a hang-up, a read or write failing) as kClosed. A pending
// signal goes before keys that are still queued. Ctrl-Z (or SIGTSTP) suspends the program with the
// terminal given back and reports a resize on return. The terminal is given back as it was found by
// the destructor, by Release(), on std::exit, when the program crashes (SIGSEGV, SIGBUS, SIGFPE,
// SIGILL, SIGABRT), and on any other signal whose default action ends the program (SIGQUIT,
// SIGUSR1, SIGALRM, SIGPIPE, the real-time signals...) while it is at that default: the saved modes
// and a prepared reset string, then the signal takes its course. A signal ignored or handled when
// the back end starts is left so. One TerminalBackend at a time per process.
//
// The signals it answers as events are terminal_signals.h, the giving back when the program
// dies emergency_give_back.h, the driver's modes and the size terminal_modes.h.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "console/backend.h"
#include "console/given_back_terminal.h"

namespace bv::terminal {

struct TerminalOptions {
  int input_fd = 0;
  int output_fd = 1;
  // The terminal type; empty: $TERM.
  std::string term;
  // Whether the back end catches SIGWINCH, SIGTERM, SIGHUP, SIGINT, SIGTSTP and SIGCONT, the
  // crash signals and the others that end the program.
  bool catch_signals = true;
};

class TerminalBackend final : public console::Backend, public console::GivenBackTerminal {
 public:
  // Takes the terminal over. Throws std::runtime_error when it cannot (no terminal, unknown TERM).
  explicit TerminalBackend(TerminalOptions options = {});
  ~TerminalBackend() override;
  TerminalBackend(const TerminalBackend&) = delete;
  TerminalBackend& operator=(const TerminalBackend&) = delete;

  int Rows() const override;
  int Columns() const override;  // the terminal's width (the grid is 80 wide whatever it is)
  bool HasColour() const override;
  bool Utf8() const;  // whether code page 437 is shown as Unicode

  void Present(const console::Frame& frame, bool settled) override;
  void Scrolled(int top, int bottom, int lines) override;
  std::optional<console::InputEvent> Wait(
      std::optional<std::chrono::milliseconds> timeout) override;
  console::FdWait WaitFor(int fd, short events,
                          std::optional<std::chrono::milliseconds> timeout) override;
  void Sleep(std::chrono::milliseconds duration) override;
  void Bell() override;
  void Release() override;
  void Acquire() override;
  bool ReportsMouse() const;  // whether the terminal is asked for mouse reports

  // While the terminal is given back.
  void WriteLine(std::string_view text) override;
  void Pause(std::string_view text, bool colour) override;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace bv::terminal
