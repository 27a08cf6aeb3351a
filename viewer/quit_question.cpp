// SPDX-License-Identifier: MIT
#include "viewer/quit_question.h"

#include "console/layer.h"
#include "core/bars.h"
#include "dialogue/prompt.h"

namespace bv::viewer {

namespace {

// "  Quit? (Y/N) Y  " on the bottom row, the cursor on its "Y".
void ShowQuitQuestion(core::Context& ctx) {
  console::Console& con = ctx.con;
  con.GotoXY(1, ctx.view.screen_rows);
  con.SetTextAttr(0x07);
  dialogue::WriteAtCursor(ctx, "  Quit? (Y/N) Y  ");
  con.GotoXY(con.WhereX() - 3, con.WhereY());
  con.ShowCursor();
}

}  // namespace

bool AskQuit(core::Context& ctx) {
  console::Console& con = ctx.con;
  ShowQuitQuestion(ctx);
  // The question stays on the bottom row of whatever height the terminal takes meanwhile,
  // over the page and bars drawn for that height.
  const console::Layer shown(con, [&ctx] { ShowQuitQuestion(ctx); });
  for (;;) {
    // Any key counts by its code alone, extended or not.
    switch (console::UpperCase(con.GetKey().code)) {
      case console::kKeyEnter:
      case 'Y':
        return true;
      case console::kKeyEsc:
      case 'N':
        con.HideCursor();
        core::DrawBars(ctx);
        return false;
      default:
        break;
    }
  }
}

}  // namespace bv::viewer
