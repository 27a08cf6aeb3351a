// SPDX-License-Identifier: MIT
#include "viewer/typed_number.h"

#include <charconv>
#include <string>
#include <utility>

#include "viewer/page_moves.h"

namespace bv::viewer {

namespace {

// Collects typed digits in the view until a later key uses or drops them. TakeNumberKey empties
// the digits before it jumps, and JumpWith remembers the old line only if the page moved. An empty
// or unreadable number counts as 0.
int Value(const std::string& digits) {
  int value = 0;
  std::from_chars(digits.data(), digits.data() + digits.size(), value);
  return value;
}

// A jump: where the page was is kept for Backspace.
template <typename Move>
void JumpWith(core::Context& ctx, Move move) {
  const int before = ctx.view.first_line;
  move();
  if (ctx.view.first_line != before) ctx.jumps.Remember(before);
}

}  // namespace

bool TakeNumberKey(core::Context& ctx, console::Key key) {
  std::string& digits = ctx.view.typed_number;
  if (!key.extended && key.code >= '0' && key.code <= '9') {
    // A sixth digit is swallowed but not added, so the value stays at most 99999.
    if (digits.size() < kMostDigits) digits += static_cast<char>(key.code);
    return true;
  }
  if (digits.empty()) return false;
  // Tested before the switch, because an extended key's code could equal that of a plain G or %.
  if (key.extended) {
    digits.clear();
    return false;
  }
  switch (key.code) {
    case console::kKeyBackspace:
      digits.pop_back();
      return true;
    case 'G': {
      const int line = Value(std::exchange(digits, {}));
      JumpWith(ctx, [&] { GoToLine(ctx, line); });
      return true;
    }
    case '%': {
      const int per_cent = Value(std::exchange(digits, {}));
      JumpWith(ctx, [&] { GoToPerCent(ctx, per_cent); });
      return true;
    }
    default:
      digits.clear();
      return false;
  }
}

}  // namespace bv::viewer
