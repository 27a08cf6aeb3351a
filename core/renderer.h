// SPDX-License-Identifier: MIT
// Puts the book on the text rows.
#pragma once

#include "core/context.h"

namespace bv::core {

void DrawLine(Context& ctx, int line, int row);
void DrawPage(Context& ctx);
void LineUp(Context& ctx);
void LineDown(Context& ctx);
enum class ShiftDirection { kDown, kUp };
void ShiftText(Context& ctx, ShiftDirection direction);
// The page is about to start `lines` lines further on (negative: back): the text rows the two
// pages share move on the screen first, so that a terminal scrolls them; DrawPage then draws
// the page.
void ShiftPage(Context& ctx, int lines);

}  // namespace bv::core
