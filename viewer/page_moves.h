// SPDX-License-Identifier: MIT
// The page commands that move the view: lines, pages, the ends of the book, sideways, and the
// colour scheme. Each checks its own bounds and leaves the view alone at the ends.
#pragma once

#include "core/context.h"

namespace bv::viewer {

void LinesForward(Context& ctx, int lines);
void LinesBack(Context& ctx, int lines);
void PageForward(Context& ctx);
void PageBack(Context& ctx);
void FirstPage(Context& ctx);
void LastPage(Context& ctx);  // the last line on the bottom text row
// Any line, as a jump back puts it.
void MoveTo(Context& ctx, int first_line);
// The page from `line` on, or the last page where the book ends before a whole page from there.
void GoToLine(Context& ctx, int line);
// The page from the line that far into the book, in per cent.
void GoToPerCent(Context& ctx, int per_cent);

void ColumnLeft(Context& ctx);
void ColumnsRight(Context& ctx, int columns);
void EightColumnsLeft(Context& ctx);
void NextScheme(Context& ctx);  // colour screens only

}  // namespace bv::viewer
