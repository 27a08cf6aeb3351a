// SPDX-License-Identifier: MIT
// The small writers the bottom-row dialogues share.
#pragma once

#include <string_view>

#include "core/context.h"

namespace bv::dialogue {

void WriteAtCursor(core::Context& ctx, std::string_view s);
void UseTextColour(core::Context& ctx);

}  // namespace bv::dialogue
