/*
 * Reads the terminal's terminfo entry into a TerminalCaps record and builds output strings from
 * it. SetUpTerminfo has to succeed first, because the lookups work on the current terminal that
 * ncurses keeps; LoadTerminalCaps then gathers the strings, flags and numbers, with absent ones as
 * empty, false or -1. ParamString takes the usual parameterised strings apart once, so that
 * filling them later needs no tiparm, and AppendSgr merges adjacent attribute sequences, which
 * shortens the output.
 */
#include "console/terminal_caps.h"

#include <term.h>

#include <algorithm>
#include <cctype>
#include <charconv>

namespace bv::console {
namespace {

// Padding goes after the expansion. The result of tiparm lies in storage that ncurses reuses, so
// it is copied out at once; null becomes an empty string.
std::string Filled(const std::string& raw, int arity, int p1, int p2) {
  const char* s = arity == 1 ? tiparm(raw.c_str(), p1) : tiparm(raw.c_str(), p1, p2);
  return s != nullptr ? StripPadding(s) : std::string();
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

int Digits(int n) {
  int digits = 1;
  for (n = n < 0 ? -n : n; n >= 10; n /= 10) ++digits;
  return digits;
}

void AppendNumber(std::string& out, int n) {
  char text[16];
  const auto result = std::to_chars(text, text + sizeof text, n);
  out.append(text, result.ptr);
}

// "\e[" parameters "m", the parameters digits and semicolons only.
bool PlainSgr(std::string_view s) {
  if (s.size() < 3 || s[0] != '\x1b' || s[1] != '[' || s.back() != 'm') return false;
  return std::all_of(s.begin() + 2, s.end() - 1, [](char c) { return IsDigit(c) || c == ';'; });
}

std::string StringCap(const char* name) {
  return TerminfoString(name);
}

ParamString ParamCap(const char* name, int arity) {
  const char* s = tigetstr(name);
  // tigetstr answers null for an absent capability and -1 for a name that is no string capability.
  if (s == nullptr || s == reinterpret_cast<const char*>(-1)) return {};
  return ParamString(s, arity);
}

bool FlagCap(const char* name) {
  return tigetflag(name) > 0;
}

int NumberCap(const char* name) {
  return TerminfoNumber(name);
}

}  // namespace

bool SetUpTerminfo(const char* term, int fd) {
  int error = 0;
  // With a place for the error code, setupterm returns on failure instead of printing a message
  // and ending the process.
  return setupterm(term, fd, &error) == 0;  // OK
}

void FreeTerminfo() {
  if (cur_term != nullptr) del_curterm(cur_term);
}

std::string TerminfoString(const char* name) {
  const char* s = tigetstr(name);
  if (s == nullptr || s == reinterpret_cast<const char*>(-1)) return {};
  return StripPadding(s);
}

int TerminfoNumber(const char* name) {
  const int n = tigetnum(name);
  // The -1 (absent) and -2 (not numeric) of tigetnum become one answer.
  return n >= 0 ? n : -1;
}

// Drops each delay mark: "\e[2J$<50>" becomes "\e[2J". A "$<" with no closing '>' stays as text.
std::string StripPadding(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '$' && i + 1 < s.size() && s[i + 1] == '<') {
      const std::size_t end = s.find('>', i + 2);
      if (end != std::string_view::npos) {
        i = end;
        continue;
      }
    }
    out += s[i];
  }
  return out;
}

std::string ColourString(const std::string& format, int colour, bool pc_order) {
  // Swaps bits 0 and 2 and keeps bits 1 and 3: red 1 becomes 4, and 9 becomes 12.
  if (pc_order) colour = ((colour & 1) << 2) | (colour & 2) | ((colour & 4) >> 2) | (colour & 8);
  return Filled(format, 1, colour, 0);
}

// sgr_end is the size of out just after a plain attribute sequence, or npos, so text added since
// then makes the sizes differ and stops the merge. It must start as npos, since 0 would match an
// empty out. "\e[1m" and then "\e[31m" give "\e[1;31m".
void AppendSgr(std::string& out, std::string_view piece, std::size_t& sgr_end) {
  if (piece.empty()) return;
  if (sgr_end == out.size() && PlainSgr(piece)) {
    // "\e[...m" + "\e[...m": the first one's final 'm' becomes the separator; an empty
    // parameter list means 0 and says so once it is followed by more.
    out.pop_back();
    if (out.back() == '[') out += '0';
    out += ';';
    const std::string_view params = piece.substr(2, piece.size() - 3);
    if (params.empty()) {
      out += '0';
    } else {
      out += params;
    }
    out += 'm';
  } else {
    out += piece;
  }
  // Only the last sequence of a piece decides: "\e(B\e[m" can still take on a following "\e[1m".
  const std::size_t tail = piece.rfind('\x1b');
  sgr_end = tail != std::string_view::npos && PlainSgr(piece.substr(tail)) ? out.size()
                                                                           : std::string::npos;
}

ParamString::ParamString(std::string_view terminfo, int arity) : raw_(terminfo), arity_(arity) {
  // The usual forms are read as they stand: text, an optional %i (both parameters counted from
  // one), %p1%d, and for two parameters more text and %p2%d, then the final text.
  const std::string s = StripPadding(terminfo);
  std::size_t at = 0;
  const auto text = [&](std::string& into) {
    while (at < s.size() && s[at] != '%') into += s[at++];
  };
  const auto take = [&](std::string_view part) {
    if (s.compare(at, part.size(), part) != 0) return false;
    at += part.size();
    return true;
  };
  // For "\e[%i%p1%d;%p2%dH" this gives the prefix "\e[", offset 1, separator ";" and suffix "H".
  text(prefix_);
  offset_ = take("%i") ? 1 : 0;
  bool fits = take("%p1%d");
  if (arity_ == 2) {
    text(separator_);
    fits = fits && take("%p2%d");
  }
  text(suffix_);
  // Any other form, such as "%p1%03d" or a conditional, makes Append and Length go through tiparm
  // with raw_.
  direct_ = fits && at == s.size();
}

void ParamString::Append(std::string& out, int p1, int p2) const {
  if (!direct_) {
    out += Filled(raw_, arity_, p1, p2);
    return;
  }
  out += prefix_;
  AppendNumber(out, p1 + offset_);
  if (arity_ == 2) {
    out += separator_;
    AppendNumber(out, p2 + offset_);
  }
  out += suffix_;
}

// Must count just what Append writes: a cup that turns 4 and 9 into "\e[5;10H" gives 3 + 1 + 1 + 2
// = 7.
int ParamString::Length(int p1, int p2) const {
  if (!direct_) return static_cast<int>(Filled(raw_, arity_, p1, p2).size());
  int n = static_cast<int>(prefix_.size() + suffix_.size()) + Digits(p1 + offset_);
  if (arity_ == 2) n += static_cast<int>(separator_.size()) + Digits(p2 + offset_);
  return n;
}

TerminalCaps LoadTerminalCaps() {
  TerminalCaps caps;
  caps.smcup = StringCap("smcup");
  caps.rmcup = StringCap("rmcup");
  caps.clear = StringCap("clear");
  caps.el = StringCap("el");
  caps.sgr0 = StringCap("sgr0");
  caps.bold = StringCap("bold");
  caps.blink = StringCap("blink");
  caps.rev = StringCap("rev");
  caps.smul = StringCap("smul");
  caps.smacs = StringCap("smacs");
  caps.rmacs = StringCap("rmacs");
  caps.enacs = StringCap("enacs");
  caps.civis = StringCap("civis");
  caps.cnorm = StringCap("cnorm");
  caps.cvvis = StringCap("cvvis");
  caps.se = StringCap("Se");
  caps.bel = StringCap("bel");
  caps.cr = StringCap("cr");
  caps.cud1 = StringCap("cud1");
  caps.ind = StringCap("ind");
  caps.ri = StringCap("ri");
  caps.il1 = StringCap("il1");
  caps.dl1 = StringCap("dl1");
  caps.cup = ParamCap("cup", 2);
  caps.hpa = ParamCap("hpa", 1);
  caps.vpa = ParamCap("vpa", 1);
  caps.cuf = ParamCap("cuf", 1);
  caps.cub = ParamCap("cub", 1);
  caps.csr = ParamCap("csr", 2);
  caps.ech = ParamCap("ech", 1);
  caps.indn = ParamCap("indn", 1);
  caps.rin = ParamCap("rin", 1);
  caps.il = ParamCap("il", 1);
  caps.dl = ParamCap("dl", 1);
  caps.ss = ParamCap("Ss", 1);
  caps.acsc = StringCap("acsc");
  caps.am = FlagCap("am");
  caps.xenl = FlagCap("xenl");
  caps.bce = FlagCap("bce");
  caps.msgr = FlagCap("msgr");
  caps.colors = NumberCap("colors");
  caps.pairs = NumberCap("pairs");

  // Colours by the ANSI numbers, or by the older setf/setb, which number them in the PC's
  // order (blue 1, red 4).
  caps.setaf = StringCap("setaf");
  caps.setab = StringCap("setab");
  // Both are replaced together, since pc_colours applies to the pair.
  if (caps.setaf.empty() || caps.setab.empty()) {
    caps.setaf = StringCap("setf");
    caps.setab = StringCap("setb");
    caps.pc_colours = true;
  }
  caps.has_colour = caps.colors > 0 && caps.pairs > 0 && !caps.setaf.empty() && !caps.setab.empty();
  return caps;
}

}  // namespace bv::console
