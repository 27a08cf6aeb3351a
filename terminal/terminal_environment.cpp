// SPDX-License-Identifier: MIT
#include "terminal/terminal_environment.h"

#include <langinfo.h>

#include <algorithm>
#include <charconv>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <iterator>

namespace bv::terminal {

// Turns environment variables and terminal type names into yes-or-no answers and a delay for the
// terminal's screen and keyboard. Locale names, COLORTERM and ESCDELAY are parsed by functions
// that take the value as an argument, with callers that fetch it by getenv. Utf8Locale tries the
// name first and changes the process's LC_CTYPE only when the name leaves the question open.
std::optional<bool> Utf8FromLocaleName(std::string_view name) {
  if (name.empty() || name == "C" || name == "POSIX") return false;
  const auto dot = name.find('.');
  if (dot == std::string_view::npos) return std::nullopt;
  std::string_view codeset = name.substr(dot + 1);
  // Without an '@', find gives npos and the whole rest is kept; "en_US.UTF-8@euro" leaves "UTF-8".
  codeset = codeset.substr(0, codeset.find('@'));
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
  const auto is = [&](std::string_view want) {
    return codeset.size() == want.size() &&
           std::equal(codeset.begin(), codeset.end(), want.begin(),
                      [&](char a, char b) { return lower(a) == b; });
  };
  if (is("utf-8") || is("utf8")) return true;
  return std::nullopt;
}

// Setting the locale costs a read of the system's locale aliases, unless its name is plain C.
bool Utf8Locale() {
  const char* name = nullptr;
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    name = std::getenv(variable);
    if (name != nullptr && *name != '\0') break;
  }
  // When no variable broke the loop, name holds LANG's null or empty value; both count as no name,
  // hence not UTF-8.
  if (const auto told = Utf8FromLocaleName(name != nullptr ? name : "")) return *told;
  // Must come before nl_langinfo, which answers for the locale currently set.
  std::setlocale(LC_CTYPE, "");
  const char* codeset = nl_langinfo(CODESET);
  return codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0;
}

bool NoColourWanted() {
  const char* v = std::getenv("NO_COLOR");
  return v != nullptr && *v != '\0';
}

bool TypeReportsMouse(std::string_view term) {
  static constexpr std::string_view kFamilies[] = {
      "xterm", "rxvt", "urxvt", "screen", "tmux",    "putty",  "alacritty", "kitty",
      "foot",  "st-",  "vte",   "gnome",  "konsole", "mintty", "wezterm",   "iterm"};
  // "st" is matched whole, as a prefix it would also take in types such as "st52"; "st-256color"
  // matches through "st-".
  return term == "st" || std::any_of(std::begin(kFamilies), std::end(kFamilies),
                                     [&](std::string_view f) { return term.starts_with(f); });
}

bool MouseRefused() {
  const char* v = std::getenv("BOOKVIEW_MOUSE");
  return v != nullptr && std::strcmp(v, "0") == 0;
}

bool DirectColourFrom(const char* colorterm) {
  if (colorterm == nullptr) return false;
  const std::string_view v(colorterm);
  return v == "truecolor" || v == "24bit";
}

bool DirectColourWanted() {
  return DirectColourFrom(std::getenv("COLORTERM"));
}

bool TypeNamesXterm(std::string_view term) {
  return term.starts_with("xterm");
}

std::optional<std::chrono::milliseconds> EscDelayFrom(const char* value) {
  constexpr int kLongest = 10000;
  if (value == nullptr) return std::nullopt;
  const std::string_view text(value);
  int ms = -1;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), ms);
  // from_chars stops at the first non-digit, so "100ms" yields 100 but is refused because end
  // falls short of the text's end; "-5" parses and fails ms < 0.
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || ms < 0 ||
      ms > kLongest) {
    return std::nullopt;
  }
  return std::chrono::milliseconds(ms);
}

std::optional<std::chrono::milliseconds> EscDelayWanted() {
  return EscDelayFrom(std::getenv("ESCDELAY"));
}

}  // namespace bv::terminal
