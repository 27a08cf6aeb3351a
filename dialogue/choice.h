// SPDX-License-Identifier: MIT
// The small pieces the output dialogues share on the bottom row.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/context.h"

namespace bv::output {

// Writes a question whose last two characters are the offered answer and a blank, at the
// console cursor, and leaves the visible cursor on the offered answer.
void OfferAnswer(viewer::Context& ctx, std::string_view question);
// Reads keys, upper-cased, until a plain (not extended) one of `accepted`. The question on the
// bottom row, as OfferAnswer left it, is drawn again over the page when the terminal is resized.
std::uint8_t ReadChoice(viewer::Context& ctx, std::string_view accepted);

}  // namespace bv::output
