// SPDX-License-Identifier: MIT
// A number typed before G or %, as a pager takes one: G then goes to that line, % that many per
// cent into the book (jumps, so Backspace comes back). The digits stand on the bottom row while
// they are typed (ShowPosition shows them); Backspace takes the last one back, and any other key
// drops them and does what it always does, so a number alone does nothing. Esc too: it keeps
// the meaning it has after any key, the contents menu or the quit question.
#pragma once

#include "core/context.h"

namespace bv::viewer {

// At most this many digits are taken: enough for any line and any share.
inline constexpr std::size_t kMostDigits = 5;

// True when the key belonged to the number (a digit; G, % or Backspace after digits).
bool TakeNumberKey(core::Context& ctx, console::Key key);

}  // namespace bv::viewer
