// SPDX-License-Identifier: MIT
// Bottom-row dialogues shared by the search and the output commands. Each borrows the key
// legend's row and draws the bars again when it is done.
#pragma once

#include <string>
#include <string_view>

#include "core/context.h"

namespace bv::dialogue {

inline constexpr int kAskFieldWidth = 37;

// The field's text when a line dialogue ended, and whether the reader took it: Esc cancels, and
// the default comes back.
struct LineAnswer {
  std::string text;
  bool accepted = false;
};

// " " + prompt and a 37-character input field that starts with the default, in the status
// colours.
LineAnswer AskLine(core::Context& ctx, std::string_view prompt, std::string_view default_text);
// "  " + message (cut to 80 characters) + ".  Press Esc.  " on the bottom row until a plain Esc.
void ShowErrorWaitEsc(core::Context& ctx, std::string_view message);
// 80 blanks in the page colour on the bottom row.
void ClearBottomRow(core::Context& ctx);

}  // namespace bv::dialogue
