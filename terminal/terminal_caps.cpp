// SPDX-License-Identifier: MIT
#include "terminal/terminal_caps.h"

// Before term.h, whose macros take ordinary names such as `lines`.
#include "console/console.h"

// ncurses' reader of compiled entries and the entry's in-memory form are declared for its own
// tools only, behind this macro (terminal/CMakeLists.txt tells whether they are there).
#if BV_NCURSES_ENTRY_READER
#define NCURSES_INTERNALS 1
#include <term.h>
#include <term_entry.h>
#else
#include <term.h>
#endif

#include <limits.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <optional>
#include <utility>

namespace bv::terminal {
namespace {

std::string Filled(const std::string& raw, int arity, int p1, int p2) {
  const char* s = arity == 1 ? tiparm(raw.c_str(), p1) : tiparm(raw.c_str(), p1, p2);
  return s != nullptr ? StripPadding(s) : std::string();
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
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

bool HasPadding(std::string_view s) {
  return s.find("$<") != std::string_view::npos;
}

// The colour strings of xterm's 256-colour entries (and those of tmux, screen and the others
// that copy them): the first eight colours by one number, the next eight by another, the rest
// by the indexed form, as in
//   \E[%?%p1%{8}%<%t3%p1%d%e%p1%{16}%<%t9%p1%{8}%-%d%e38;5;%p1%d%;m
// Filled in here without terminfo's interpreter; nullopt for any other form.
std::optional<std::string> IndexedColour(std::string_view format, int colour) {
  std::string_view rest = format;
  const auto take = [&](std::string_view part) {
    if (!rest.starts_with(part)) return false;
    rest.remove_prefix(part.size());
    return true;
  };
  const auto number = [&] {
    std::size_t n = 0;
    while (n < rest.size() && IsDigit(rest[n])) ++n;
    const std::string_view digits = rest.substr(0, n);
    rest.remove_prefix(n);
    return digits;
  };
  if (!take("\x1b[%?%p1%{8}%<%t")) return std::nullopt;
  const std::string_view low = number();
  if (low.empty() || !take("%p1%d%e%p1%{16}%<%t")) return std::nullopt;
  const std::string_view high = number();
  if (high.empty() || !take("%p1%{8}%-%d%e")) return std::nullopt;
  const std::string_view indexed = number();
  if (indexed.empty() || !take(";5;%p1%d%;m") || !rest.empty()) return std::nullopt;
  std::string out = "\x1b[";
  if (colour < 8) {
    out += low;
    AppendNumber(out, colour);
  } else if (colour < 16) {
    out += high;
    AppendNumber(out, colour - 8);
  } else {
    out += indexed;
    out += ";5;";
    AppendNumber(out, colour);
  }
  out += 'm';
  return out;
}

bool Given(const char* s) {
  return s != nullptr && s != reinterpret_cast<const char*>(-1);
}

std::string Text(const char* s) {
  if (!Given(s)) return {};
  const std::string_view text(s);
  return HasPadding(text) ? StripPadding(text) : std::string(text);
}

ParamString Param(const char* s, int arity) {
  return Given(s) ? ParamString(s, arity) : ParamString();
}

// The entry's extended string capabilities `names` (nullptr for those it has not), found in one
// pass over its extended names, where a look-up by name would go through all of them for each.
template <typename Entry, std::size_t N>
std::array<const char*, N> ExtendedStrings(const Entry& entry,
                                           const std::array<std::string_view, N>& names) {
  std::array<const char*, N> found{};
#if NCURSES_XNAMES
  const int first_string = entry.num_Strings - entry.ext_Strings;
  const int first_name = entry.ext_Booleans + entry.ext_Numbers;
  for (int i = 0; i < entry.ext_Strings; ++i) {
    const char* name = entry.ext_Names[first_name + i];
    if (name == nullptr) continue;
    const auto at = std::find(names.begin(), names.end(), std::string_view(name));
    if (at != names.end())
      found[static_cast<std::size_t>(at - names.begin())] = entry.Strings[first_string + i];
  }
#else
  (void)entry, (void)names;
#endif
  return found;
}

// term.h names the standard capabilities as members of the process's current entry (CUR);
// from here on they name those of `entry`, the one these functions are given.
#undef CUR
#define CUR entry.

template <typename Entry>
TerminalCaps CapsOf(const Entry& entry) {
  TerminalCaps caps;
  caps.smcup = Text(enter_ca_mode);
  caps.rmcup = Text(exit_ca_mode);
  caps.clear = Text(clear_screen);
  caps.el = Text(clr_eol);
  caps.sgr0 = Text(exit_attribute_mode);
  caps.bold = Text(enter_bold_mode);
  caps.blink = Text(enter_blink_mode);
  caps.rev = Text(enter_reverse_mode);
  caps.smul = Text(enter_underline_mode);
  caps.smacs = Text(enter_alt_charset_mode);
  caps.rmacs = Text(exit_alt_charset_mode);
  caps.enacs = Text(ena_acs);
  caps.civis = Text(cursor_invisible);
  caps.cnorm = Text(cursor_normal);
  caps.cvvis = Text(cursor_visible);
  const auto [se, ss, xm] =
      ExtendedStrings(entry, std::array<std::string_view, 3>{"Se", "Ss", "XM"});
  caps.se = Text(se);
  caps.bel = Text(bell);
  caps.cr = Text(carriage_return);
  caps.cud1 = Text(cursor_down);
  caps.ind = Text(scroll_forward);
  caps.ri = Text(scroll_reverse);
  caps.il1 = Text(insert_line);
  caps.dl1 = Text(delete_line);
  caps.home = Text(cursor_home);
  caps.cup = Param(cursor_address, 2);
  caps.hpa = Param(column_address, 1);
  caps.vpa = Param(row_address, 1);
  caps.cuf = Param(parm_right_cursor, 1);
  caps.cub = Param(parm_left_cursor, 1);
  caps.csr = Param(change_scroll_region, 2);
  caps.ech = Param(erase_chars, 1);
  caps.indn = Param(parm_index, 1);
  caps.rin = Param(parm_rindex, 1);
  caps.il = Param(parm_insert_line, 1);
  caps.dl = Param(parm_delete_line, 1);
  caps.ss = Param(ss, 1);
  caps.acsc = Text(acs_chars);
  caps.rmkx = Text(keypad_local);
  caps.mouse = Given(key_mouse) || Given(xm);
  caps.am = auto_right_margin > 0;
  caps.xenl = eat_newline_glitch > 0;
  caps.bce = back_color_erase > 0;
  caps.msgr = move_standout_mode > 0;
  caps.km = has_meta_key > 0;
  caps.colors = max_colors >= 0 ? max_colors : -1;
  caps.pairs = max_pairs >= 0 ? max_pairs : -1;
  caps.entry_rows = lines > 0 ? lines : -1;
  caps.entry_columns = columns > 0 ? columns : -1;

  // Colours by the ANSI numbers, or by the older setf/setb, which number them in the PC's
  // order (blue 1, red 4).
  caps.setaf = Text(set_a_foreground);
  caps.setab = Text(set_a_background);
  if (caps.setaf.empty() || caps.setab.empty()) {
    caps.setaf = Text(set_foreground);
    caps.setab = Text(set_background);
    caps.pc_colours = true;
  }
  caps.has_colour = caps.colors > 0 && caps.pairs > 0 && !caps.setaf.empty() && !caps.setab.empty();
  return caps;
}

template <typename Entry>
std::vector<KeySequence> KeysOf(const Entry& entry) {
  const std::pair<const char*, std::uint8_t> keys[] = {
      {key_up, console::scan::kUp},         {key_down, console::scan::kDown},
      {key_left, console::scan::kLeft},     {key_right, console::scan::kRight},
      {key_home, console::scan::kHome},     {key_end, console::scan::kEnd},
      {key_ppage, console::scan::kPgUp},    {key_npage, console::scan::kPgDn},
      {key_ic, console::scan::kIns},        {key_dc, console::scan::kDel},
      {key_btab, console::scan::kShiftTab}, {key_f1, console::scan::F(1)},
      {key_f2, console::scan::F(2)},        {key_f3, console::scan::F(3)},
      {key_f4, console::scan::F(4)},        {key_f5, console::scan::F(5)},
      {key_f6, console::scan::F(6)},        {key_f7, console::scan::F(7)},
      {key_f8, console::scan::F(8)},        {key_f9, console::scan::F(9)},
      {key_f10, console::scan::F(10)},      {key_f11, console::scan::F(11)},
      {key_f12, console::scan::F(12)},
  };
  // Ctrl with the cursor keys, which terminfo names only among its extended capabilities.
  static constexpr std::array<std::string_view, 6> kExtendedNames = {"kLFT5", "kRIT5", "kHOM5",
                                                                     "kEND5", "kPRV5", "kNXT5"};
  static constexpr std::uint8_t kExtendedKeys[] = {
      console::scan::kCtrlLeft, console::scan::kCtrlRight, console::scan::kCtrlHome,
      console::scan::kCtrlEnd,  console::scan::kCtrlPgUp,  console::scan::kCtrlPgDn};
  std::vector<KeySequence> found;
  found.reserve(std::size(keys) + kExtendedNames.size());
  for (const auto& [s, code] : keys) {
    if (Given(s)) found.push_back({s, {code, true}});
  }
  const auto extended = ExtendedStrings(entry, kExtendedNames);
  for (std::size_t i = 0; i < extended.size(); ++i) {
    if (Given(extended[i])) found.push_back({extended[i], {kExtendedKeys[i], true}});
  }
  return found;
}

}  // namespace

#if BV_NCURSES_ENTRY_READER
struct TerminfoEntry::Entry {
  explicit Entry(const char* term) {
    constexpr int kFound = 1;  // 0: there is none, -1: the database cannot be read
    char file[PATH_MAX];
    found = _nc_read_entry2(term, file, &type) == kFound;
  }
  ~Entry() {
    if (found) _nc_free_termtype2(&type);
  }
  Entry(const Entry&) = delete;
  Entry& operator=(const Entry&) = delete;
  const TERMTYPE2& Type() const { return type; }

  TERMTYPE2 type{};
  bool found = false;
};
#else
struct TerminfoEntry::Entry {
  // setupterm makes the entry the current one; it is taken back from there at once, so that
  // nothing depends on which entry is current.
  explicit Entry(const char* term) {
    int error = 0;
    found = setupterm(term, -1, &error) == 0;
    if (found) terminal = set_curterm(nullptr);
  }
  ~Entry() {
    if (terminal != nullptr) del_curterm(terminal);
  }
  Entry(const Entry&) = delete;
  Entry& operator=(const Entry&) = delete;
  // The entry is the first member of the terminal, as term.h's own CUR takes it.
  const TERMTYPE& Type() const { return *reinterpret_cast<const TERMTYPE*>(terminal); }

  TERMINAL* terminal = nullptr;
  bool found = false;
};
#endif

TerminfoEntry::TerminfoEntry(const char* term) : entry_(std::make_unique<Entry>(term)) {}

TerminfoEntry::~TerminfoEntry() = default;

bool TerminfoEntry::Found() const {
  return entry_->found;
}

TerminalCaps TerminfoEntry::Caps() const {
  return Found() ? CapsOf(entry_->Type()) : TerminalCaps{};
}

std::vector<KeySequence> TerminfoEntry::Keys() const {
  return Found() ? KeysOf(entry_->Type()) : std::vector<KeySequence>{};
}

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
  if (pc_order) colour = ((colour & 1) << 2) | (colour & 2) | ((colour & 4) >> 2) | (colour & 8);
  if (auto indexed = IndexedColour(format, colour)) return *std::move(indexed);
  const ParamString param(format, 1);
  std::string out;
  param.Append(out, colour);
  return out;
}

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
  const std::size_t tail = piece.rfind('\x1b');
  sgr_end = tail != std::string_view::npos && PlainSgr(piece.substr(tail)) ? out.size()
                                                                           : std::string::npos;
}

ParamString::ParamString(std::string_view terminfo, int arity) : raw_(terminfo), arity_(arity) {
  // The usual forms are read as they stand: text, an optional %i (both parameters counted from
  // one), %p1%d, and for two parameters more text and %p2%d, then the final text.
  std::string stripped;
  std::string_view s = terminfo;
  if (HasPadding(s)) {
    stripped = StripPadding(s);
    s = stripped;
  }
  const auto text = [&] {
    const std::string_view piece = s.substr(0, std::min(s.find('%'), s.size()));
    s.remove_prefix(piece.size());
    return std::string(piece);
  };
  const auto take = [&](std::string_view part) {
    if (!s.starts_with(part)) return false;
    s.remove_prefix(part.size());
    return true;
  };
  prefix_ = text();
  offset_ = take("%i") ? 1 : 0;
  bool fits = take("%p1%d");
  if (arity_ == 2) {
    separator_ = text();
    fits = fits && take("%p2%d");
  }
  suffix_ = text();
  direct_ = fits && s.empty();
  fixed_length_ = static_cast<int>(prefix_.size() + separator_.size() + suffix_.size());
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

int ParamString::FilledLength(int p1, int p2) const {
  return static_cast<int>(Filled(raw_, arity_, p1, p2).size());
}

}  // namespace bv::terminal
