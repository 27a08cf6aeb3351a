// SPDX-License-Identifier: MIT
#include <charconv>
#include <string>

#include "dialogue/choice.h"
#include "output/print_text.h"

namespace bv::output {

void AskYesNo(core::Context& ctx, std::string_view question, bool& answer) {
  // The present answer is offered as the default, and the caller's variable is overwritten with
  // the new one.
  answer = dialogue::AskChoice(ctx, " " + std::string(question) + " ? (Y/N)", "NY",
                               answer ? 'Y' : 'N') == 'Y';
}

void ShowPrintingBanner(core::Context& ctx) {
  ctx.con.FastWrite(1, ctx.view.screen_rows, 0x1E, "  PRINTING (press Esc to cancel)  ");
}

std::optional<int> ReadPageLength(std::string_view text) {
  bool negative = false;
  // std::from_chars takes no plus sign, so the sign is removed by hand.
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  long value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  // A minus sign would still get through std::from_chars, so "+-5" is refused by this digit test.
  // Text left after the number, as in "60x", is refused by the comparison with the end.
  const bool starts_with_digit = !text.empty() && text.front() >= '0' && text.front() <= '9';
  if (!starts_with_digit || error != std::errc() || stop != end) return std::nullopt;
  if (negative) value = -value;
  // A page length is a 16-bit number; anything beyond is not a number either.
  if (value < -32768 || value > 32767) return std::nullopt;
  return static_cast<int>(value);
}

}  // namespace bv::output
