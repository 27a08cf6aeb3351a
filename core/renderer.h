// SPDX-License-Identifier: MIT
// Puts the book on the text rows.
#pragma once

#include "core/context.h"

namespace bv::viewer {

void DrawLine(Context& ctx, int line, int row);
void DrawPage(Context& ctx);
void LineUp(Context& ctx);
void LineDown(Context& ctx);
enum class ShiftDirection { kDown, kUp };
void ShiftText(Context& ctx, ShiftDirection direction);

}  // namespace bv::viewer
