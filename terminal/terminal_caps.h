// SPDX-License-Identifier: MIT
// What a terminal can do, read once from its terminfo entry: the strings the screen writer
// sends, with padding taken out (a pseudo-terminal or an emulator never needs it), and the
// parameterised ones ready to be filled in without going back to terminfo.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "terminal/key_decoder.h"

namespace bv::terminal {

// A parameterised string (cup, hpa, csr...). The usual forms, CSI with decimal parameters,
// are filled in directly; anything else goes through terminfo's own interpreter.
class ParamString {
 public:
  ParamString() = default;
  // `arity`: how many parameters the string takes (1 or 2).
  ParamString(std::string_view terminfo, int arity);

  bool Present() const { return !raw_.empty(); }
  // Text, the numbers in decimal, text: the length depends on the numbers' digits alone.
  bool Direct() const { return direct_; }
  // Appends the string for the parameters to `out`.
  void Append(std::string& out, int p1, int p2 = 0) const;
  // The length Append would add.
  int Length(int p1, int p2 = 0) const {
    if (!direct_) return FilledLength(p1, p2);
    return fixed_length_ + Digits(p1 + offset_) + (arity_ == 2 ? Digits(p2 + offset_) : 0);
  }

 private:
  static int Digits(int n) {
    const int sign = n < 0 ? 1 : 0;
    const long u = n < 0 ? -static_cast<long>(n) : n;
    return sign + (u < 10           ? 1
                   : u < 100        ? 2
                   : u < 1000       ? 3
                   : u < 10000      ? 4
                   : u < 100000     ? 5
                   : u < 1000000    ? 6
                   : u < 10000000   ? 7
                   : u < 100000000  ? 8
                   : u < 1000000000 ? 9
                                    : 10);
  }
  int FilledLength(int p1, int p2) const;

  std::string raw_;
  int arity_ = 0;
  bool direct_ = false;  // prefix, p1 + offset [, separator, p2 + offset], suffix
  std::string prefix_, separator_, suffix_;
  int offset_ = 0;
  int fixed_length_ = 0;  // of the text around the numbers
};

// Removes terminfo's padding ("$<5>", "$<100/>") from a string.
std::string StripPadding(std::string_view s);

// The string of `format` (setaf or setab) for the terminal's colour `colour` (0 black, 1 red...).
std::string ColourString(const std::string& format, int colour, bool pc_order);

// Each CSI Select Graphic Rendition string merges with the next: "\e[37m\e[40m" is
// "\e[37;40m". Appends `piece` to `out`; `sgr_end` remembers where the last mergeable one ended.
void AppendSgr(std::string& out, std::string_view piece, std::size_t& sgr_end);

struct TerminalCaps {
  // Plain strings; empty when the terminal does not have them.
  std::string smcup, rmcup, clear, el, sgr0, bold, blink, rev, smul, smacs, rmacs, enacs;
  std::string civis, cnorm, cvvis, se, bel, cr, cud1, ind, ri, il1, dl1, home;
  ParamString cup, hpa, vpa, cuf, cub, csr, ech, indn, rin, il, dl, ss;
  // The colour strings, taking the ANSI colour numbers, or the PC's when `pc_colours`.
  std::string setaf, setab;
  bool pc_colours = false;
  std::string acsc;
  std::string rmkx;    // the keypad's normal mode
  bool mouse = false;  // the entry tells how the terminal reports the mouse (kmous, XM)
  bool am = false, xenl = false, bce = false, msgr = false;
  bool km = false;  // a Meta key, which may set the eighth bit of what it sends
  int colors = -1, pairs = -1;
  int entry_rows = -1, entry_columns = -1;  // the size the entry gives, -1 for none
  bool has_colour = false;                  // colour strings the writer can use
  // Colours may be sent as red, green and blue (the environment tells, not terminfo).
  bool direct_colour = false;
};

// The terminfo entry of a terminal type, read by ncurses and held for as long as the object
// lives; nothing of it is made the process's current entry.
class TerminfoEntry {
 public:
  explicit TerminfoEntry(const char* term);
  ~TerminfoEntry();
  TerminfoEntry(const TerminfoEntry&) = delete;
  TerminfoEntry& operator=(const TerminfoEntry&) = delete;

  // False when there is no such entry.
  bool Found() const;
  // The entry as the screen writer uses it.
  TerminalCaps Caps() const;
  // The sequences the entry gives for the keys the viewer knows.
  std::vector<KeySequence> Keys() const;

 private:
  struct Entry;
  std::unique_ptr<Entry> entry_;
};

}  // namespace bv::terminal
