// Bottom-row dialogues shared by the search and the output commands.
#pragma once

#include <string>
#include <string_view>

#include "viewer/context.h"

namespace bv::search {

// A question with a 37-character input field; sets ctx.search.last_exit_key (27: cancelled,
// and the default comes back).
std::string AskLine(viewer::Context& ctx, std::string_view prompt, std::string_view default_text);
// "  " + message + ".  Press Esc.  " on the bottom row until Esc.
void ShowErrorWaitEsc(viewer::Context& ctx, std::string_view message);
void ClearBottomRow(viewer::Context& ctx);

}  // namespace bv::search
