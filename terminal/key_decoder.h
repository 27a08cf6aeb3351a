// SPDX-License-Identifier: MIT
// Terminal input bytes into PC keys: a pure step, bytes and time in, keys out.
//
// Characters come out as their code page 437 bytes, cursor and function keys as PC keyboard
// scan codes with `extended` set. The escape sequences of xterm (CSI and SS3 with the ;modifier
// parameter), tmux and screen, rxvt and the Linux console are known whatever TERM says; the
// sequences terminfo gives for the current terminal are passed in and tried first. Mouse
// reports (X10 "ESC [ M b x y" and SGR "ESC [ < b ; x ; y M") are taken whole, so that their
// bytes never read as keys: wheel notches and left-button presses come out as kMouse events at
// the terminal's cell (1-based), every other report is dropped.
//
// Alt reaches a program as an Esc before the key, or, where the terminal's Meta key sets the
// eighth bit (xterm's own default), as the character with that bit set: U+00C0..U+00FF in
// UTF-8, the bytes C0h..FFh otherwise. With `meta_sets_eighth_bit` those are read as Alt and
// the character with the bit cleared; none of them can be typed anywhere in the viewer.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/backend.h"

namespace bv::terminal {

// One PC key as the keyboard gives it.
struct PcKey {
  std::uint8_t code = 0;
  bool extended = false;
  friend bool operator==(const PcKey&, const PcKey&) = default;
};

// A sequence the current terminal sends for a key (from terminfo).
struct KeySequence {
  std::string bytes;
  PcKey key;
};

// How long a lone Esc (or an unfinished sequence) waits for the rest before it stands alone:
// long enough for a key whose bytes a slow line (ssh, a serial port) delivers apart.
inline constexpr std::chrono::milliseconds kDefaultEscWait{100};

struct KeyOptions {
  std::chrono::milliseconds esc_wait = kDefaultEscWait;
  bool meta_sets_eighth_bit = false;
};

class KeyDecoder {
 public:
  using Clock = std::chrono::steady_clock;

  // `utf8`: the input is UTF-8 and is turned into code page 437; otherwise bytes pass as they are.
  explicit KeyDecoder(bool utf8 = true, std::vector<KeySequence> terminal_keys = {},
                      KeyOptions options = {});

  void Feed(std::string_view bytes, Clock::time_point now);
  // The next key or mouse report, or kClosed for Ctrl-C; nullopt when nothing is complete yet at
  // `now`.
  std::optional<console::InputEvent> Next(Clock::time_point now);
  // When an incomplete Esc or sequence that is waiting now must be decided, if any is.
  std::optional<Clock::time_point> Deadline() const;

 private:
  enum class Match : std::uint8_t { kKey, kClosed, kMouse, kIgnore, kPartial, kNone };
  struct Result {
    Match match = Match::kNone;
    std::size_t length = 0;
    PcKey key{};
    console::MouseEvent mouse{};
    static Result Found(std::size_t n, PcKey k) { return {Match::kKey, n, k, {}}; }
    static Result Mouse(std::size_t n, console::MouseEvent m) { return {Match::kMouse, n, {}, m}; }
    static Result Skip(std::size_t n) { return {Match::kIgnore, n, {}, {}}; }
    static Result Wait() { return {Match::kPartial, 0, {}, {}}; }
  };

  Result DecodeEscape(bool timed_out) const;
  Result DecodeX10Mouse(bool timed_out) const;
  Result DecodeCharacter(bool timed_out) const;
  Result MatchTerminalKeys(bool timed_out) const;
  Result MetaKey(std::size_t length, std::uint8_t with_eighth_bit) const;

  // The first (up to) eight bytes of a key, and a mask of as many bytes: most keys are told
  // apart by one comparison of words.
  struct Head {
    std::uint64_t bytes = 0;
    std::uint64_t mask = 0;
  };
  static Head HeadOf(std::string_view bytes);

  bool utf8_;
  KeyOptions options_;
  std::vector<KeySequence> terminal_keys_;
  // The terminal's keys (order_ holds their places in terminal_keys_) and their heads, in the
  // order of their third byte, those of two bytes first; each byte's keys from
  // by_third_[byte + 1] on: a key of three bytes or more is looked for only among the keys of
  // two and those whose third byte is its own.
  std::vector<std::uint16_t> order_;
  std::vector<Head> heads_;
  std::array<std::uint16_t, 258> by_third_{};
  std::string pending_;
  Clock::time_point last_feed_{};
};

// The PC scan code of Alt and a letter or digit, if the keyboard has one.
std::optional<std::uint8_t> AltScanCode(char c);

// The code page 437 byte of a Unicode character at or above 80h, if it has one.
std::optional<std::uint8_t> UnicodeToCp437(char32_t c);

}  // namespace bv::terminal
