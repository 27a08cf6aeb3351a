// SPDX-License-Identifier: MIT
// Taking the screen over and giving it back.
#pragma once

#include "core/context.h"

namespace bv::core {

void SetupScreen(Context& ctx);
void ShutDown(Context& ctx);

// Draws the title row, the legend and the page again, as after the terminal changed its height.
void RedrawScreen(Context& ctx);

}  // namespace bv::core
