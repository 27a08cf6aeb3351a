// SPDX-License-Identifier: MIT
#include "viewer/info.h"

#include "core/bars.h"
#include "core/renderer.h"
#include "dialogue/on_screen.h"
#include "dialogue/prompt.h"

namespace bv::viewer {

namespace {
constexpr int kLeft = 8, kTop = 6, kRight = 72, kBottom = 20;
constexpr int kTextLeft = 10, kTextRight = 70;
constexpr int kFirstCreditRow = 8;

void WriteCredits(Context& ctx, int fg, int bg) {
  for (int i = 1; i <= ctx.book.CreditCount(); ++i) {
    ctx.con.WriteCentred(kTextLeft, kTextRight, kFirstCreditRow + i - 1, fg, bg,
                         ctx.book.CreditLine(i));
  }
}
}  // namespace

void ShowInfo(Context& ctx) {
  console::Console& con = ctx.con;
  const bool colour = con.IsColourScreen();
  const int fg = colour ? 15 : 7;
  const int bg = colour ? 1 : 0;
  con.OpenWindow(kLeft, kTop, kRight, kBottom, fg, bg, console::kFrameSingle);
  con.SetTextAttr(console::MakeAttr(fg, bg));
  WriteCredits(ctx, fg, bg);
  bool resized = false;
  {
    // Over the page of the new height the window is drawn as it was opened; the cells it saved
    // belong to the old height, so the screen is drawn afresh once it closes.
    const DialogueOnScreen shown(ctx, [&] {
      resized = true;
      con.DrawPanel(kLeft, kTop, kRight, kBottom, fg, bg, console::kFrameSingle);
      WriteCredits(ctx, fg, bg);
    });
    con.GetKey();  // any key, and it does nothing else
  }
  con.CloseWindow();
  UseTextColour(ctx);
  if (resized) {
    DrawBars(ctx);
    DrawPage(ctx);
  }
}

}  // namespace bv::viewer
