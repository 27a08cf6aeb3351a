// SPDX-License-Identifier: MIT
// The one-row line editor: typing over the default or into it (Ins toggles, and the mode stays
// for the next edit), Backspace and Del, Left, Right, Home and End. Enter, Esc, Up and Down end
// the edit; Esc brings the default back. A resized terminal gets the field again, and a field on
// the bottom row follows the new bottom row.
#pragma once

#include <string>
#include <string_view>

#include "console/console.h"

namespace bv::console {

struct Edited {
  std::string text;
  Key end;  // the key that ended the edit
};

// A field of max_len at (col, row), window-relative, in the current text attribute; it starts
// with the default.
Edited EditLine(Console& con, int col, int row, int max_len, std::string_view default_text);
// The prompt in white on the current background, then the field in the field colours; when the
// edit is over both stand in the caller's colours.
Edited PromptEdit(Console& con, int col, int row, int max_len, std::string_view prompt,
                  std::string_view default_text);

}  // namespace bv::console
