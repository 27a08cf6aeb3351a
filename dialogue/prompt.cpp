// SPDX-License-Identifier: MIT
#include "dialogue/prompt.h"

namespace bv::dialogue {

void WriteAtCursor(core::Context& ctx, std::string_view s) {
  const int col = ctx.con.WhereX();
  const int row = ctx.con.WhereY();
  ctx.con.FastWrite(col, row, ctx.con.TextAttr(), s);
  // The cursor ends just after the text, one column per byte, so the next call continues there: 5
  // bytes at column 3 leave it at 8.
  ctx.con.GotoXY(col + static_cast<int>(s.size()), row);
}

void UseTextColour(core::Context& ctx) {
  ctx.con.SetTextAttr(ctx.scheme.page);
}

}  // namespace bv::dialogue
