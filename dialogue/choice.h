// SPDX-License-Identifier: MIT
// A question on the bottom row answered with one key.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/context.h"

namespace bv::dialogue {

// Writes `question`, a blank, the offered answer and a blank from column 1 of the bottom row in
// the status colours, over what stands there, with the visible cursor on the offered answer.
// Reads keys, upper-cased, until a plain one of `keys` or Enter, which takes the offered answer;
// every other key is ignored. Then the cursor is hidden and the text colour and the bars come
// back. Returns the key taken: the offered answer for Enter, console::kKeyEsc for an Esc that
// `keys` holds. A resize meanwhile draws the question again on the new bottom row.
std::uint8_t AskChoice(core::Context& ctx, std::string_view question, std::string_view keys,
                       char offered);

}  // namespace bv::dialogue
