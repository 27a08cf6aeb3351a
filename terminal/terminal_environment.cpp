// SPDX-License-Identifier: MIT
#include "terminal/terminal_environment.h"

#include <langinfo.h>

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <iterator>

namespace bv::console {

std::optional<bool> Utf8FromLocaleName(std::string_view name) {
  if (name.empty() || name == "C" || name == "POSIX") return false;
  const auto dot = name.find('.');
  if (dot == std::string_view::npos) return std::nullopt;
  std::string_view codeset = name.substr(dot + 1);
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
  if (const auto told = Utf8FromLocaleName(name != nullptr ? name : "")) return *told;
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
  return term == "st" || std::any_of(std::begin(kFamilies), std::end(kFamilies),
                                     [&](std::string_view f) { return term.starts_with(f); });
}

bool MouseRefused() {
  const char* v = std::getenv("BOOKVIEW_MOUSE");
  return v != nullptr && std::strcmp(v, "0") == 0;
}

}  // namespace bv::console
