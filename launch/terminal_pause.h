// The pause after a program run, shown on the terminal while the viewer still has it given
// back, so that the reader sees what the program left on the screen.
#pragma once

#include <string_view>

namespace bv::launch {

// Writes `text` centred on the row above the bottom of the terminal, in yellow on black unless
// `colour` is false, and waits for one key (Ctrl-C counts as a key). Nothing happens when
// standard input is not a terminal.
void PauseOnTerminal(std::string_view text, bool colour);

}  // namespace bv::launch
