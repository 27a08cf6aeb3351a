// SPDX-License-Identifier: MIT
#include "terminal/key_decoder.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>

#include "base/cp437.h"
#include "console/console.h"

namespace bv::terminal {
namespace {

// Turns the raw bytes of a terminal into key, mouse and close events. Feed appends bytes to
// pending_ and notes the time; Next then takes one event at a time from the front, by DecodeEscape
// after an ESC and by DecodeCharacter otherwise. The decoders are const and answer with a Result
// and its length, and Next alone erases bytes. Terminal key strings are looked up before the
// built-in forms. A lone ESC or an unfinished built-in sequence waits until esc_wait has passed
// since the last feed, which is the time Deadline gives.
constexpr char kEsc = static_cast<char>(console::kKeyEsc);
constexpr std::uint8_t kCtrlC = 0x03;
constexpr std::uint8_t kDelete = 0x7f;
// An unfinished sequence that has reached this many bytes is skipped without waiting for the
// timeout, so that endless parameters cannot hold up the keys behind them.
constexpr std::size_t kLongestSequence = 32;
// Meta with "@", the letters and the rest of that column of ASCII (40h-7Fh).
constexpr unsigned kFirstMetaCharacter = 0xc0;

// The cursor and function keys, and what the PC keyboard gives for each with a modifier.
enum class Key : std::uint8_t {
  // The order matters: Press uses the value as an index into kScanCodes, and FunctionKey counts on
  // from kF1. A new key needs its row at the same place in that table.
  kUp,
  kDown,
  kRight,
  kLeft,
  kHome,
  kEnd,
  kPgUp,
  kPgDn,
  kIns,
  kDel,
  kF1,
  kF2,
  kF3,
  kF4,
  kF5,
  kF6,
  kF7,
  kF8,
  kF9,
  kF10,
  kF11,
  kF12,
};

struct ScanCodes {
  std::uint8_t plain, shift, ctrl, alt;
};

constexpr ScanCodes FunctionCodes(int n) {
  return {console::scan::F(n), console::scan::ShiftF(n), console::scan::CtrlF(n),
          console::scan::AltF(n)};
}

// In the order of Key. The PC keyboard gives the cursor keys no codes of their own with Shift.
constexpr std::array<ScanCodes, 22> kScanCodes = {{
    {console::scan::kUp, console::scan::kUp, console::scan::kCtrlUp, console::scan::kAltUp},
    {console::scan::kDown, console::scan::kDown, console::scan::kCtrlDown, console::scan::kAltDown},
    {console::scan::kRight, console::scan::kRight, console::scan::kCtrlRight,
     console::scan::kAltRight},
    {console::scan::kLeft, console::scan::kLeft, console::scan::kCtrlLeft, console::scan::kAltLeft},
    {console::scan::kHome, console::scan::kHome, console::scan::kCtrlHome, console::scan::kAltHome},
    {console::scan::kEnd, console::scan::kEnd, console::scan::kCtrlEnd, console::scan::kAltEnd},
    {console::scan::kPgUp, console::scan::kPgUp, console::scan::kCtrlPgUp, console::scan::kAltPgUp},
    {console::scan::kPgDn, console::scan::kPgDn, console::scan::kCtrlPgDn, console::scan::kAltPgDn},
    {console::scan::kIns, console::scan::kIns, console::scan::kCtrlIns, console::scan::kAltIns},
    {console::scan::kDel, console::scan::kDel, console::scan::kCtrlDel, console::scan::kAltDel},
    FunctionCodes(1),
    FunctionCodes(2),
    FunctionCodes(3),
    FunctionCodes(4),
    FunctionCodes(5),
    FunctionCodes(6),
    FunctionCodes(7),
    FunctionCodes(8),
    FunctionCodes(9),
    FunctionCodes(10),
    FunctionCodes(11),
    FunctionCodes(12),
}};

// The xterm modifier parameter is 1 + a bit set: 1 Shift, 2 Alt, 4 Ctrl, 8 Meta.
struct Modifiers {
  bool shift = false, alt = false, ctrl = false;
};

// Parameter 5 leaves the bits 4, which is Ctrl; 10 leaves 9, which is Shift and Meta, and Meta
// counts as Alt. A parameter of 0 or 1 means no modifier.
constexpr Modifiers FromParameter(int parameter) {
  const int bits = parameter > 1 ? parameter - 1 : 0;
  return {(bits & 1) != 0, (bits & (2 | 8)) != 0, (bits & 4) != 0};
}

// The PC keyboard has one code per key and modifier; Alt wins over Ctrl over Shift.
PcKey Press(Key key, Modifiers mods) {
  const ScanCodes& codes = kScanCodes[static_cast<std::size_t>(key)];
  if (mods.alt) return {codes.alt, true};
  if (mods.ctrl) return {codes.ctrl, true};
  if (mods.shift) return {codes.shift, true};
  return {codes.plain, true};
}

// n must be 1 to 12. It is not checked here, and Press indexes kScanCodes with the result.
Key FunctionKey(int n) {
  return static_cast<Key>(static_cast<int>(Key::kF1) + n - 1);
}

// Final letters shared by CSI and SS3: arrows, Home, End and F1-F4.
std::optional<Key> LetterKey(char final) {
  switch (final) {
    case 'A':
      return Key::kUp;
    case 'B':
      return Key::kDown;
    case 'C':
      return Key::kRight;
    case 'D':
      return Key::kLeft;
    case 'H':
      return Key::kHome;
    case 'F':
      return Key::kEnd;
    case 'P':
      return Key::kF1;
    case 'Q':
      return Key::kF2;
    case 'R':
      return Key::kF3;
    case 'S':
      return Key::kF4;
    default:
      return std::nullopt;
  }
}

// CSI n ~ as xterm, the Linux console, screen, tmux and rxvt number their keys. rxvt gives
// Shift-F3 to Shift-F10 as the numbers past F12.
std::optional<PcKey> TildeKey(int n, Modifiers mods) {
  // The numbering has gaps at 16, 22, 27 and 30, so each run takes off a different amount: 15 - 10
  // is F5, 17 - 11 is F6 and 24 - 12 is F12.
  switch (n) {
    case 1:
    case 7:
      return Press(Key::kHome, mods);
    case 2:
      return Press(Key::kIns, mods);
    case 3:
      return Press(Key::kDel, mods);
    case 4:
    case 8:
      return Press(Key::kEnd, mods);
    case 5:
      return Press(Key::kPgUp, mods);
    case 6:
      return Press(Key::kPgDn, mods);
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
      return Press(FunctionKey(n - 10), mods);
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
      return Press(FunctionKey(n - 11), mods);
    case 23:
    case 24:
      return Press(FunctionKey(n - 12), mods);
    case 25:
    case 26:
      // Shift is forced, because the number itself stands for it, while Alt and Ctrl still come
      // from the parameter. 25 - 22 is F3, 29 - 23 is F6 and 34 - 24 is F10.
      return Press(FunctionKey(n - 22), {true, mods.alt, mods.ctrl});
    case 28:
    case 29:
      return Press(FunctionKey(n - 23), {true, mods.alt, mods.ctrl});
    case 31:
    case 32:
    case 33:
    case 34:
      return Press(FunctionKey(n - 24), {true, mods.alt, mods.ctrl});
    default:
      return std::nullopt;
  }
}

// The parameters and final byte of a CSI or SS3 sequence, as far as it goes.
struct Parsed {
  // When complete, length takes in the final byte. When malformed, it stops before the byte that
  // broke the sequence. When neither, it is all there is so far, and more bytes may finish it.
  bool complete = false;
  bool malformed = false;
  bool private_marker = false;  // '<', '=', '>' or '?': reports and mouse, never keys
  // An empty parameter before a separator is counted and stays 0: in ESC [ ; 5 A the 5 lands in
  // params[1], where CsiKey looks for the modifiers.
  std::array<int, 4> params{};
  int count = 0;
  char final = 0;
  std::size_t length = 0;
};

// start lies past the two introducing bytes, yet length counts from the front of s, so that Next
// can erase by it directly.
Parsed ParseParameters(std::string_view s, std::size_t start) {
  Parsed p;
  bool in_number = false;
  for (std::size_t i = start; i < s.size(); ++i) {
    const char c = s[i];
    if (c >= '0' && c <= '9') {
      if (!in_number) {
        if (p.count < static_cast<int>(p.params.size())) ++p.count;
        in_number = true;
      }
      int& v = p.params[static_cast<std::size_t>(p.count - 1)];
      // Held at 9999, so that a long run of digits cannot overflow the int.
      v = std::min(v * 10 + (c - '0'), 9999);
    } else if (c == ';' || c == ':') {
      if (!in_number && p.count < static_cast<int>(p.params.size())) ++p.count;
      in_number = false;
    } else if (c >= '<' && c <= '?') {
      p.private_marker = true;
    } else if (c == '$' || (c >= 0x40 && c <= 0x7e)) {
      // '$' is 24h and so lies among the intermediate bytes, but CsiKey needs it as a final byte
      // for rxvt's Shift. Its test therefore has to come before the one for 20h to 2Fh.
      p.complete = true;
      p.final = c;
      p.length = i + 1;
      return p;
    } else if (c >= 0x20 && c <= 0x2f) {
      // intermediate bytes: no key sequence uses them, the sequence is skipped whole
    } else {
      // A control byte or one past 7Eh. It is left out of length and decoded afresh, so an ESC
      // that breaks off one sequence can still begin the next.
      p.malformed = true;
      p.length = i;
      return p;
    }
  }
  p.length = s.size();
  return p;
}

// With '~' the first parameter is the key's number, and the second holds the modifiers: ESC [ 3 ;
// 5 ~ is Ctrl-Del. For letter keys only the second counts, as in ESC [ 1 ; 5 A for Ctrl-Up.
std::optional<PcKey> CsiKey(const Parsed& p) {
  if (p.private_marker) return std::nullopt;
  const int first = p.count >= 1 ? p.params[0] : 0;
  const Modifiers mods = FromParameter(p.count >= 2 ? p.params[1] : 1);
  if (const auto key = LetterKey(p.final)) return Press(*key, mods);
  switch (p.final) {
    case 'Z':
      return PcKey{console::scan::kShiftTab, true};
    case '~':
      return TildeKey(first, mods);
    // rxvt tells the modifier by the final byte: '^' is Ctrl, '$' is Shift and '@' is both, of
    // which Press lets Ctrl win.
    case '^':
      return TildeKey(first, {false, false, true});
    case '$':
      return TildeKey(first, {true, false, false});
    case '@':
      return TildeKey(first, {true, false, true});
    case 'a':
      return Press(Key::kUp, {true});  // rxvt Shift-arrows
    case 'b':
      return Press(Key::kDown, {true});
    case 'c':
      return Press(Key::kRight, {true});
    case 'd':
      return Press(Key::kLeft, {true});
    default:
      return std::nullopt;
  }
}

// The last parameter holds the modifiers, whichever place it has, so ESC O 5 P and ESC O 1 ; 5 P
// both give Ctrl-F1.
std::optional<PcKey> Ss3Key(const Parsed& p) {
  const Modifiers mods = FromParameter(p.count >= 1 ? p.params[p.count - 1] : 1);
  if (const auto key = LetterKey(p.final)) return Press(*key, mods);
  switch (p.final) {
    case 'a':
      return Press(Key::kUp, {false, false, true});  // rxvt Ctrl-arrows
    case 'b':
      return Press(Key::kDown, {false, false, true});
    case 'c':
      return Press(Key::kRight, {false, false, true});
    case 'd':
      return Press(Key::kLeft, {false, false, true});
    case 'M':
      return PcKey{console::kKeyEnter, false};  // keypad Enter
    default:
      return std::nullopt;
  }
}

// What a mouse report's button number (X10's offset of 32 taken off) means here: a wheel notch
// or a press of the left button, whatever modifier is held. Releases, motion and the other
// buttons mean nothing.
std::optional<console::MouseEvent::Kind> MouseKind(int button, bool release) {
  // The modifier bits are cleared before the comparison: 20 is 16 + 4 and becomes 0, a left press,
  // and 80 is 64 + 16 and becomes 64, a wheel notch up. The motion bit is tested first, since a
  // drag with the left button, 32, is no new press.
  constexpr int kModifiers = 4 | 8 | 16, kMotion = 32;
  if (release || (button & kMotion) != 0) return std::nullopt;
  switch (button & ~kModifiers) {
    case 0:
      return console::MouseEvent::Kind::kPress;
    case 64:
      return console::MouseEvent::Kind::kWheelUp;
    case 65:
      return console::MouseEvent::Kind::kWheelDown;
    default:
      return std::nullopt;
  }
}

// 0 means that the byte begins no character: a continuation byte, 80h to BFh, or F8h and above.
std::size_t Utf8Length(unsigned char lead) {
  if (lead < 0x80) return 1;
  if ((lead & 0xe0) == 0xc0) return 2;
  if ((lead & 0xf0) == 0xe0) return 3;
  if ((lead & 0xf8) == 0xf0) return 4;
  return 0;
}

}  // namespace

// The scan codes of a keyboard row follow one another, so the place in the row is added to the
// code of its first key: 'e' is at 2 in the top row and gives kAltQ + 2. Digits start at 1 and end
// with 0, as on the keyboard. Letters match in either case.
std::optional<std::uint8_t> AltScanCode(char c) {
  static constexpr std::string_view kTopRow = "qwertyuiop";
  static constexpr std::string_view kMiddleRow = "asdfghjkl";
  static constexpr std::string_view kBottomRow = "zxcvbnm";
  static constexpr std::string_view kDigits = "1234567890";
  const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (auto i = kTopRow.find(lower); i != std::string_view::npos)
    return static_cast<std::uint8_t>(console::scan::kAltQ + i);
  if (auto i = kMiddleRow.find(lower); i != std::string_view::npos)
    return static_cast<std::uint8_t>(console::scan::kAltA + i);
  if (auto i = kBottomRow.find(lower); i != std::string_view::npos)
    return static_cast<std::uint8_t>(console::scan::kAltZ + i);
  if (auto i = kDigits.find(c); i != std::string_view::npos)
    return static_cast<std::uint8_t>(console::scan::kAlt1 + i);
  if (c == '-') return console::scan::kAltMinus;
  if (c == '=') return console::scan::kAltEquals;
  return std::nullopt;
}

// Only the upper half is searched, since DecodeCharacter passes bytes below 80h on as they are. A
// character that has no place there, such as the arrow U+2191, gives nothing.
std::optional<std::uint8_t> UnicodeToCp437(char32_t c) {
  for (int b = 0x80; b <= 0xff; ++b) {
    if (base::kCp437[static_cast<std::size_t>(b)] == c) return static_cast<std::uint8_t>(b);
  }
  return std::nullopt;
}

KeyDecoder::KeyDecoder(bool utf8, std::vector<KeySequence> terminal_keys, KeyOptions options)
    : utf8_(utf8), options_(options), terminal_keys_(std::move(terminal_keys)) {
  // The table is consulted only once an ESC is at the front, so a string that begins otherwise
  // could not match. A lone ESC is dropped too, because it has to stay the Esc key, which is told
  // apart by the wait.
  std::erase_if(terminal_keys_,
                [](const KeySequence& k) { return k.bytes.size() < 2 || k.bytes.front() != kEsc; });
  // order_ and by_third_ hold 16-bit numbers, so keys past the first 65535 are dropped.
  if (terminal_keys_.size() > 0xffff) {
    terminal_keys_.erase(terminal_keys_.begin() + 0xffff, terminal_keys_.end());
  }
  // Put in order by counting: the keys' strings stay where they are.
  const auto group = [](const KeySequence& k) {
    // Group 0 holds the two-byte strings, and the others go by their third byte plus one: ESC O A
    // is in group 66, for 'A' is 65.
    return k.bytes.size() < 3 ? 0 : 1 + static_cast<unsigned char>(k.bytes[2]);
  };
  // Each group is counted one place up, so that the running sum makes by_third_[g] the start of
  // group g and by_third_[g + 1] its end. With two strings in group 0 and three in group 66,
  // entries 1 to 66 become 2 and those from 67 on become 5.
  for (const KeySequence& k : terminal_keys_) ++by_third_[static_cast<std::size_t>(group(k)) + 1];
  for (std::size_t g = 1; g < by_third_.size(); ++g) by_third_[g] += by_third_[g - 1];
  // The copy moves on as places are filled, while by_third_ keeps the starts for
  // MatchTerminalKeys. Within a group the strings stay in the order given.
  std::array<std::uint16_t, 258> next = by_third_;
  order_.resize(terminal_keys_.size());
  heads_.resize(terminal_keys_.size());
  for (std::size_t i = 0; i < terminal_keys_.size(); ++i) {
    const std::uint16_t at = next[static_cast<std::size_t>(group(terminal_keys_[i]))]++;
    order_[at] = static_cast<std::uint16_t>(i);
    heads_[at] = HeadOf(terminal_keys_[i].bytes);
  }
}

// Packs up to eight bytes into one number, with a mask that is FFh for each byte present, so that
// one XOR compares two strings. Both are copied in memory order, so the comparison holds on either
// byte order.
KeyDecoder::Head KeyDecoder::HeadOf(std::string_view bytes) {
  static constexpr std::array<unsigned char, 8> kAllOnes = {0xff, 0xff, 0xff, 0xff,
                                                            0xff, 0xff, 0xff, 0xff};
  const std::size_t n = std::min<std::size_t>(bytes.size(), 8);
  Head head;
  std::memcpy(&head.bytes, bytes.data(), n);
  std::memcpy(&head.mask, kAllOnes.data(), n);
  return head;
}

// An empty read leaves last_feed_ alone; otherwise it would put off the timeout of an ESC that is
// waiting.
void KeyDecoder::Feed(std::string_view bytes, Clock::time_point now) {
  if (bytes.empty()) return;
  pending_.append(bytes);
  last_feed_ = now;
}

// A call of Next at this time or later settles what is waiting, even when no more bytes have come.
std::optional<KeyDecoder::Clock::time_point> KeyDecoder::Deadline() const {
  if (pending_.empty()) return std::nullopt;
  return last_feed_ + options_.esc_wait;
}

std::optional<console::InputEvent> KeyDecoder::Next(Clock::time_point now) {
  const bool timed_out = now - last_feed_ >= options_.esc_wait;
  while (!pending_.empty()) {
    const Result r =
        pending_.front() == kEsc ? DecodeEscape(timed_out) : DecodeCharacter(timed_out);
    // Nothing is erased, so the next call sees the same bytes together with whatever Feed has
    // added.
    if (r.match == Match::kPartial || r.match == Match::kNone) return std::nullopt;
    // At least one byte goes each time round, so the loop comes to an end whatever length the
    // decoder gave.
    pending_.erase(0, std::max<std::size_t>(r.length, 1));
    if (r.match == Match::kClosed) return console::InputEvent{console::InputEvent::Type::kClosed};
    if (r.match == Match::kMouse) {
      console::InputEvent event{console::InputEvent::Type::kMouse};
      event.mouse = r.mouse;
      return event;
    }
    // A skipped sequence matches none of these tests, and the loop goes on with the bytes behind
    // it, so that an unknown sequence does not hide the key that follows.
    if (r.match == Match::kKey)
      return console::InputEvent{console::InputEvent::Type::kKey, r.key.code, r.key.extended};
  }
  return std::nullopt;
}

KeyDecoder::Result KeyDecoder::MatchTerminalKeys(bool timed_out) const {
  const Head pending = HeadOf(pending_);
  Result best;
  bool longer_possible = false;
  const auto look_through = [&](std::size_t first, std::size_t end) {
    for (std::size_t i = first; i < end; ++i) {
      // The first eight bytes of the shorter of the two agree, or the key is passed over: most
      // keys are, with no look at their strings. Bytes past the eighth are compared only then.
      const Head& head = heads_[i];
      if (((pending.bytes ^ head.bytes) & head.mask & pending.mask) != 0) continue;
      const KeySequence& key = terminal_keys_[order_[i]];
      const std::string_view bytes = key.bytes;
      if (bytes.size() <= pending_.size()) {
        if (bytes.size() > 8 && !pending_.starts_with(bytes)) continue;
        // Strictly longer, so of two keys with the same string the one given first is kept.
        if (bytes.size() > best.length) best = Result::Found(bytes.size(), key.key);
      } else {
        if (pending_.size() > 8 && !bytes.starts_with(pending_)) continue;
        longer_possible = true;
      }
    }
  };
  // The third byte is not known yet, so no group can be ruled out.
  if (pending_.size() < 3) {
    look_through(0, terminal_keys_.size());
  } else {
    // Only the strings with the same third byte, and the two-byte ones in group 0, can agree with
    // what is pending. For ESC [ A the former lie from by_third_[66] up to by_third_[67].
    const auto third = static_cast<std::size_t>(static_cast<unsigned char>(pending_[2])) + 1;
    look_through(0, by_third_[1]);
    look_through(by_third_[third], by_third_[third + 1]);
  }
  if (longer_possible && !timed_out) return Result::Wait();
  return best;
}

KeyDecoder::Result KeyDecoder::DecodeEscape(bool timed_out) const {
  if (const Result r = MatchTerminalKeys(timed_out); r.match == Match::kKey) return r;
  // Only time tells the Esc key from the first byte of a sequence.
  if (pending_.size() == 1) {
    return timed_out ? Result::Found(1, {console::kKeyEsc, false}) : Result::Wait();
  }
  const char second = pending_[1];
  const bool csi = second == '[';
  if (csi || second == 'O') {
    // ESC O is also what Alt-O sends, so it becomes that key when nothing follows in time. ESC [
    // has no such second meaning, and is skipped by the length test further down.
    if (!csi && pending_.size() == 2) {
      if (!timed_out) return Result::Wait();
      return Result::Found(2, {*AltScanCode('o'), true});
    }
    // The Linux console: ESC [ [ A to ESC [ [ E are F1 to F5.
    if (csi && pending_.size() >= 3 && pending_[2] == '[') {
      // Handled before the general parse, which would take the second '[' as a final byte and
      // leave the letter to be read as typed.
      if (pending_.size() == 3) return timed_out ? Result::Skip(3) : Result::Wait();
      const char f = pending_[3];
      if (f >= 'A' && f <= 'E') return Result::Found(4, Press(FunctionKey(f - 'A' + 1), {}));
      return Result::Skip(4);
    }
    // This too has to come before ParseParameters: it would end the sequence at the 'M', and the
    // three raw bytes behind it would turn into keys.
    if (csi && pending_.size() >= 3 && pending_[2] == 'M') return DecodeX10Mouse(timed_out);
    const Parsed p = ParseParameters(pending_, 2);
    if (p.malformed) return Result::Skip(p.length);
    if (!p.complete) {
      if (!timed_out && p.length < kLongestSequence) return Result::Wait();
      return Result::Skip(p.length);
    }
    // The SGR mouse report: ESC [ < 0 ; 12 ; 5 M is a left press at column 12, row 5, and a final
    // 'm' is a release. It is taken out before CsiKey, which turns away whatever has a private
    // marker. The count is checked because missing parameters read as 0, and a 0 for the button
    // would pass for a press.
    if (csi && pending_[2] == '<' && (p.final == 'M' || p.final == 'm')) {
      const auto kind = MouseKind(p.params[0], p.final == 'm');
      if (!kind || p.count != 3) return Result::Skip(p.length);
      return Result::Mouse(p.length, {*kind, p.params[1], p.params[2]});
    }
    const auto key = csi ? CsiKey(p) : Ss3Key(p);
    if (!key) return Result::Skip(p.length);
    return Result::Found(p.length, *key);
  }
  // Terminals send Alt as an ESC before the character: ESC x gives kAltZ + 1.
  if (const auto alt = AltScanCode(second)) return Result::Found(2, {*alt, true});
  return Result::Found(1, {console::kKeyEsc, false});  // Esc, and what follows is a key of its own
}

// ESC [ M and three bytes, each 32 more than the button, the column and the row. The bytes are
// raw (a column past 95 is no UTF-8), so the report is taken by its length alone.
KeyDecoder::Result KeyDecoder::DecodeX10Mouse(bool timed_out) const {
  constexpr std::size_t kLength = 6;
  if (pending_.size() < kLength) return timed_out ? Result::Skip(pending_.size()) : Result::Wait();
  // Through unsigned char, for a byte past 7Fh could be negative as a plain char: A0h is 160 and
  // gives column 128.
  auto value = [&](std::size_t i) { return static_cast<unsigned char>(pending_[i]) - 32; };
  const int button = value(3);
  // X10 reports have no separate ending for a release. Both low bits set mean one, unless bit 64
  // marks the wheel, where the low bits tell the direction.
  const auto kind = MouseKind(button, (button & 3) == 3 && (button & 64) == 0);
  if (!kind) return Result::Skip(kLength);
  return Result::Mouse(kLength, {*kind, value(4), value(5)});
}

KeyDecoder::Result KeyDecoder::DecodeCharacter(bool timed_out) const {
  const auto lead = static_cast<unsigned char>(pending_.front());
  // Ctrl-C never comes out as a key: Next turns it into a closed event.
  if (lead == kCtrlC) return {Match::kClosed, 1, {}};
  if (lead == kDelete) return Result::Found(1, {console::kKeyBackspace, false});
  if (!utf8_ && lead >= kFirstMetaCharacter && options_.meta_sets_eighth_bit) {
    return MetaKey(1, lead);
  }
  // Without UTF-8 the byte is itself the key's code, as ASCII is in either case.
  if (!utf8_ || lead < 0x80) return Result::Found(1, {lead, false});
  const std::size_t length = Utf8Length(lead);
  if (length < 2) return Result::Skip(1);
  // The shift leaves just the lead byte's share of the character: 1Fh for two bytes, 0Fh for
  // three, 07h for four.
  char32_t c = lead & (0x7f >> length);
  for (std::size_t i = 1; i < length; ++i) {
    if (i >= pending_.size()) return timed_out ? Result::Skip(i) : Result::Wait();
    const auto next = static_cast<unsigned char>(pending_[i]);
    // Only the bytes before the one that does not fit are skipped: C3h 41h loses the C3h and then
    // gives 'A'.
    if ((next & 0xc0) != 0x80) return Result::Skip(i);
    c = (c << 6) | (next & 0x3f);
  }
  // In UTF-8 the character with its eighth bit set comes as two bytes: Alt-a is E1h, sent as C3h
  // A1h. It has to be put together before the bit can be taken off, which leaves 61h, 'a'.
  if (c >= kFirstMetaCharacter && c <= 0xff && options_.meta_sets_eighth_bit) {
    return MetaKey(length, static_cast<std::uint8_t>(c));
  }
  if (const auto b = UnicodeToCp437(c)) return Result::Found(length, {*b, false});
  // A whole character that code page 437 lacks, such as the euro sign, is dropped at once, so that
  // its later bytes are not looked at again.
  return Result::Skip(length);
}

// Alt and the character without its eighth bit; what has no Alt scan code means nothing.
KeyDecoder::Result KeyDecoder::MetaKey(std::size_t length, std::uint8_t with_eighth_bit) const {
  const auto alt = AltScanCode(static_cast<char>(with_eighth_bit & 0x7f));
  return alt ? Result::Found(length, {*alt, true}) : Result::Skip(length);
}

}  // namespace bv::terminal
