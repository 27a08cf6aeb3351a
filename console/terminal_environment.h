// What the environment asks of the terminal's screen: Unicode or not, colours or not, the
// mouse or not.
#pragma once

#include <string_view>

namespace bv::console {

// Sets the character type from the environment (numbers stay as the program writes them) and
// tells whether it is UTF-8.
bool Utf8Locale();
// NO_COLOR set and not empty.
bool NoColourWanted();
// Terminal types that report the mouse as xterm does, whatever their terminfo entry tells.
bool TypeReportsMouse(std::string_view term);
// BOOKVIEW_MOUSE=0.
bool MouseRefused();

}  // namespace bv::console
