// SPDX-License-Identifier: MIT
// The page commands that move the view: lines, pages, the ends of the book, sideways, and the
// colour scheme. Each checks its own bounds and leaves the view alone at the ends.
#pragma once

#include "core/context.h"

namespace bv::viewer {

void LinesForward(core::Context& ctx, int lines);
void LinesBack(core::Context& ctx, int lines);
void PageForward(core::Context& ctx);
void PageBack(core::Context& ctx);
void FirstPage(core::Context& ctx);
void LastPage(core::Context& ctx);  // the last line on the bottom text row
// Any line, as a jump back puts it.
void MoveTo(core::Context& ctx, int first_line);
// The page from `line` on, or the last page where the book ends before a whole page from there.
void GoToLine(core::Context& ctx, int line);
// The page from the line that far into the book, in per cent.
void GoToPerCent(core::Context& ctx, int per_cent);

void ColumnLeft(core::Context& ctx);
void ColumnsRight(core::Context& ctx, int columns);
void EightColumnsLeft(core::Context& ctx);
void NextScheme(core::Context& ctx);  // colour screens only

}  // namespace bv::viewer
