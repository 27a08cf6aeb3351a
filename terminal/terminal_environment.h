// SPDX-License-Identifier: MIT
// What the environment asks of the terminal's screen: Unicode or not, colours or not, the
// mouse or not.
#pragma once

#include <optional>
#include <string_view>

namespace bv::console {

// Whether the character type the environment names (the first of LC_ALL, LC_CTYPE and LANG
// that is set and not empty) is UTF-8. Where the name does not tell, the character type is set
// from it (numbers stay as the program writes them) and asked.
bool Utf8Locale();
// What a locale's name tells of its codeset: UTF-8 for a codeset UTF-8 or utf8 (in any case),
// not for C, POSIX or no name; nothing when only the locale itself can tell.
std::optional<bool> Utf8FromLocaleName(std::string_view name);
// NO_COLOR set and not empty.
bool NoColourWanted();
// Terminal types that report the mouse as xterm does, whatever their terminfo entry tells.
bool TypeReportsMouse(std::string_view term);
// BOOKVIEW_MOUSE=0.
bool MouseRefused();

}  // namespace bv::console
