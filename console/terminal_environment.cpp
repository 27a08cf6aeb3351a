/*
 * Answers yes-or-no questions about the terminal from the locale, environment variables and the
 * terminal type's name; Utf8Locale also changes the process's character locale.
 */
#include "console/terminal_environment.h"

#include <langinfo.h>

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <iterator>

namespace bv::console {

bool Utf8Locale() {
  // Comes first because nl_langinfo reports the locale in force, which is "C" until setlocale is
  // called.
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
  // "st" has to match whole; as a prefix it would take in unrelated names.
  return term == "st" || std::any_of(std::begin(kFamilies), std::end(kFamilies),
                                     [&](std::string_view f) { return term.starts_with(f); });
}

bool MouseRefused() {
  const char* v = std::getenv("BOOKVIEW_MOUSE");
  return v != nullptr && std::strcmp(v, "0") == 0;
}

}  // namespace bv::console
