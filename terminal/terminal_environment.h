// SPDX-License-Identifier: MIT
// What the environment asks of the terminal's screen: Unicode or not, colours or not, the
// mouse or not; and of its keyboard: how long a lone Esc waits.
#pragma once

#include <chrono>
#include <optional>
#include <string_view>

namespace bv::terminal {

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
// COLORTERM=truecolor or 24bit: the terminal takes colours as red, green and blue.
bool DirectColourFrom(const char* colorterm);
bool DirectColourWanted();
// Terminal types of the xterm family, whose Meta key sets the eighth bit by default.
bool TypeNamesXterm(std::string_view term);
// ESCDELAY, as curses programs read it: how many milliseconds a lone Esc waits for the rest of
// a key. Nothing when unset, or when it is not a whole number from 0 to 10000.
std::optional<std::chrono::milliseconds> EscDelayFrom(const char* value);
std::optional<std::chrono::milliseconds> EscDelayWanted();

}  // namespace bv::terminal
