// SPDX-License-Identifier: MIT
#include "dialogue/choice.h"

#include <string>
#include <vector>

#include "console/layer.h"
#include "core/bars.h"
#include "dialogue/prompt.h"

namespace bv::dialogue {

namespace {

// The question stands still while it waits, so the row as it was drawn is how it draws itself
// again, on the new bottom row, with the cursor back on the offered answer.
std::uint8_t ReadChoice(core::Context& ctx, std::string_view keys, char offered) {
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
    const console::Key key = console::UpperCase(con.GetKey());
    if (key.extended) continue;
    if (key.code == console::kKeyEnter) return static_cast<std::uint8_t>(offered);
    if (keys.find(static_cast<char>(key.code)) != std::string_view::npos) return key.code;
  }
}

}  // namespace

std::uint8_t AskChoice(core::Context& ctx, std::string_view question, std::string_view keys,
                       char offered) {
  auto& con = ctx.con;
  con.GotoXY(1, ctx.view.screen_rows);
  con.SetTextAttr(ctx.scheme.status);
  WriteAtCursor(ctx, std::string(question) + ' ' + offered + ' ');
  con.GotoXY(con.WhereX() - 2, con.WhereY());
  con.ShowCursor();
  const std::uint8_t key = ReadChoice(ctx, keys, offered);
  con.HideCursor();
  UseTextColour(ctx);
  core::DrawBars(ctx);
  return key;
}

}  // namespace bv::dialogue
