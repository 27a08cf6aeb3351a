// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

namespace bv::console {

// The sixteen colours of the PC's text screen. As a background, the upper eight blink, or stand
// for bright backgrounds once those are on.
enum class Colour : std::uint8_t {
  kBlack,
  kBlue,
  kGreen,
  kCyan,
  kRed,
  kMagenta,
  kBrown,
  kLightGrey,
  kDarkGrey,
  kLightBlue,
  kLightGreen,
  kLightCyan,
  kLightRed,
  kLightMagenta,
  kYellow,
  kWhite,
};

// A foreground on a background: one attribute byte.
struct Colours {
  Colour fg = Colour::kLightGrey;
  Colour bg = Colour::kBlack;

  constexpr std::uint8_t Attr() const {
    return static_cast<std::uint8_t>((static_cast<int>(bg) << 4) | static_cast<int>(fg));
  }
  static constexpr Colours Of(std::uint8_t attr) {
    return {static_cast<Colour>(attr & 0x0F), static_cast<Colour>(attr >> 4)};
  }
  friend bool operator==(const Colours&, const Colours&) = default;
};

}  // namespace bv::console
