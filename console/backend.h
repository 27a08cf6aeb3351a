// SPDX-License-Identifier: MIT
// The seam between the console and whatever shows it: a real terminal (terminfo) or the
// headless back end of the tests.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>

#include "console/cell.h"

namespace bv::console {

// What the back end shows: the whole cell grid and the hardware cursor.
struct Frame {
  std::span<const Cell> cells;  // kColumns * rows cells, row-major
  int rows = 0;
  int cursor_col = 1;  // absolute, 1-based
  int cursor_row = 1;
  CursorShape cursor;               // (0, 0) hides it
  bool bright_backgrounds = false;  // bit 7 of an attribute: bright background, else blink
  // By row: 0 where the row is what it was in the frame before, the scrolls reported since
  // (Backend::Scrolled) applied to that frame; empty when any row may have changed.
  std::span<const std::uint8_t> changed_rows;
};

// A mouse report from the terminal, in grid cells (1-based; a wide terminal's centring already
// taken off, so a cell outside the grid may read below 1 or above kColumns).
struct MouseEvent {
  enum class Kind : std::uint8_t { kWheelUp, kWheelDown, kPress };
  Kind kind = Kind::kPress;
  int col = 0;
  int row = 0;
};

struct InputEvent {
  enum class Type : std::uint8_t {
    kKey,     // a PC key: code, extended
    kResize,  // the terminal's height (or width) changed; Rows() tells the new height
    kClosed,  // the input is over: a terminating signal (its number in code), a hang-up, or a
              // test script run dry
    kMouse,   // a wheel notch or a button press: mouse
  };
  Type type = Type::kKey;
  std::uint8_t code = 0;
  bool extended = false;
  MouseEvent mouse{};
};

// What ended a wait for a descriptor: the descriptor became ready, or an input event came
// first; neither when the timeout passed.
struct FdWait {
  bool ready = false;
  std::optional<InputEvent> event;
};

class Backend {
 public:
  virtual ~Backend() = default;

  virtual int Rows() const = 0;  // the screen's height now (at least 1)
  // The terminal's width now; the grid stays kColumns wide whatever it is.
  virtual int Columns() const { return kColumns; }
  virtual bool HasColour() const = 0;

  // Shows the frame. `settled` is false for progress updates in the middle of long work, which
  // a back end may skip when it presented very recently; a frame before a wait is settled.
  virtual void Present(const Frame& frame, bool settled) = 0;
  // A hint that rows top..bottom (1-based, inclusive) of the grid just moved by `lines`
  // (negative: up), so that a terminal can scroll instead of sending the rows again.
  virtual void Scrolled(int top, int bottom, int lines) { (void)top, (void)bottom, (void)lines; }

  // Waits for the next input event; nullopt when the timeout passed first. A timeout of zero
  // polls. Without a timeout it waits as long as it takes (sleeping, never spinning).
  virtual std::optional<InputEvent> Wait(std::optional<std::chrono::milliseconds> timeout) = 0;
  // Waits until `fd` is ready for `events` (poll(2) flags), for the next input event, or for the
  // timeout, whichever comes first: a slow printer or pipe must not keep the keyboard and the
  // signals from being heard.
  virtual FdWait WaitFor(int fd, short events,
                         std::optional<std::chrono::milliseconds> timeout) = 0;
  virtual void Sleep(std::chrono::milliseconds duration) = 0;
  virtual void Bell() = 0;

  // Gives the terminal back as it was found (shut-down, a program run) and takes it over again.
  virtual void Release() = 0;
  virtual void Acquire() = 0;
};

}  // namespace bv::console
