// SPDX-License-Identifier: MIT
#include "program/program_info.h"

namespace bv::program {

namespace {

// Answers the two informational options from fixed texts. InformationRequest only matches the
// arguments and returns a string; printing it and choosing the exit status are left to the caller.
// An answer without a value tells the caller to carry on with its normal start.
constexpr std::string_view kHelp =
    "usage: bookview [N]\n"
    "Shows the book built into this program in the terminal.\n"
    "\n"
    "  N          colour scheme N (0 to 18) for this run\n"
    "  --help     this text, then the end\n"
    "  --version  the version, then the end\n"
    "\n"
    "When the standard output is not a terminal, the book's plain text is written\n"
    "to it, if the book allows sending text to a file.\n"
    "\n"
    "Keys: arrows, PgUp, PgDn, Home and End move (also J, K, B, < and >; a number,\n"
    "then G or %, goes to that line or share); Backspace goes back; Alt-C or C\n"
    "changes colours; F finds text, R repeats; M, F10 or Esc the contents; T sends\n"
    "text to a file; P prints; X runs a linked program; I shows the credits; F1 the\n"
    "help window; Q quits. See bookview(1).\n"
    "\n"
    "Settings: TERM, COLORTERM, LC_ALL, LC_CTYPE, LANG, NO_COLOR, ESCDELAY,\n"
    "BOOKVIEW_PRINTER, BOOKVIEW_FILE_CODES, BOOKVIEW_MOUSE, BOOKVIEW_RESUME,\n"
    "BOOKVIEW_SWAPDIR, BOOKVIEW_EMS_PAGES; positions in $XDG_STATE_HOME/bookview.\n";

// Every book is a copy of this program, so this notice travels with each of them.
constexpr std::string_view kNotice =
    "Copyright (c) the bookview authors.\n"
    "MIT (Expat) licence: free to use, copy, change and pass on with this notice;\n"
    "no warranty. Also built in: ncurses (MIT-style licence) and the GNU C Library\n"
    "(LGPL-2.1 or later; relink it from bookview's source). Terms: see the README.\n";

}  // namespace

std::optional<std::string> InformationRequest(const std::vector<std::string>& args,
                                              std::string_view version) {
  // Also guards front() below, which needs a non-empty vector. "--help 3" is two words and so gets
  // no text, just like an empty command line.
  if (args.size() != 1) return std::nullopt;
  // The whole word has to match: "--help=x" falls through to the last return.
  if (args.front() == "--help") return std::string(kHelp);
  if (args.front() == "--version") {
    // A version of "1.2" gives the line "bookview 1.2" and then the notice, which brings its own
    // final line feed.
    return "bookview " + std::string(version) + "\n" + std::string(kNotice);
  }
  return std::nullopt;
}

}  // namespace bv::program
