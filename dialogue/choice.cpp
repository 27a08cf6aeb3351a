// SPDX-License-Identifier: MIT
#include "dialogue/choice.h"

#include <vector>

#include "console/layer.h"
#include "core/bars.h"
#include "dialogue/prompt.h"

namespace bv::output {

void OfferAnswer(viewer::Context& ctx, std::string_view question) {
  viewer::WriteAtCursor(ctx, question);
  ctx.con.GotoXY(ctx.con.WhereX() - 2, ctx.con.WhereY());
  ctx.con.ShowCursor();
}

std::uint8_t ReadChoice(viewer::Context& ctx, std::string_view accepted) {
  // The question stands still while it waits, so the row as it was drawn is how it draws itself
  // again, on the new bottom row, with the cursor back on the offered answer.
  auto& con = ctx.con;
  const int asked_on = ctx.view.screen_rows;
  const std::vector<console::Cell> question =
      con.SaveRect({1, asked_on, console::kColumns, asked_on});
  const int answer_col = con.WhereX();
  const console::Layer shown(con, [&] {
    const int row = ctx.view.screen_rows;
    con.RestoreRect({1, row, console::kColumns, row}, question);
    con.GotoXY(answer_col, row);
  });
  while (true) {
    const console::Key key = console::UpperCase(ctx.con.GetKey());
    if (!key.extended && accepted.find(static_cast<char>(key.code)) != std::string_view::npos)
      return key.code;
  }
}

}  // namespace bv::output
