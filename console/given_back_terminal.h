// SPDX-License-Identifier: MIT
// What may still be written to the terminal while the viewer has given it to another program:
// a line before the program starts and the pause after it. The bytes go through the same glyph
// mapping as the screen, so that text from a book never reaches the terminal as control bytes.
#pragma once

#include <string_view>

namespace bv::console {

class GivenBackTerminal {
 public:
  virtual ~GivenBackTerminal() = default;
  // Code page 437 text at the cursor, then the start of the next line.
  virtual void WriteLine(std::string_view text) = 0;
  // Code page 437 text centred on a line of its own below what the program left (the terminal
  // scrolls where it must), in yellow on black when `colour` and the terminal has colours; waits
  // for one key (Ctrl-C counts as one), then clears that line, for what stays on the terminal
  // after the viewer ends is the program's own output.
  virtual void Pause(std::string_view text, bool colour) = 0;
};

}  // namespace bv::console
