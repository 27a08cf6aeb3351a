// SPDX-License-Identifier: MIT
// The small writers the bottom-row dialogues share.
#pragma once

#include <string_view>

#include "core/context.h"

namespace bv::viewer {

void WriteAtCursor(Context& ctx, std::string_view s);
void UseTextColour(Context& ctx);

}  // namespace bv::viewer
