// SPDX-License-Identifier: MIT
#include "viewer/info.h"

#include "core/bars.h"
#include "core/renderer.h"
#include "dialogue/on_screen.h"
#include "dialogue/prompt.h"

namespace bv::viewer {

namespace {
constexpr console::Rect kWindow{8, 6, 72, 20};
constexpr int kTextLeft = 10, kTextRight = 70;
constexpr int kFirstCreditRow = 8;

void WriteCredits(Context& ctx, console::Colours colours) {
  for (int i = 1; i <= ctx.book.CreditCount(); ++i) {
    ctx.con.WriteCentred(kTextLeft, kTextRight, kFirstCreditRow + i - 1, colours,
                         ctx.book.CreditLine(i));
  }
}
}  // namespace

void ShowInfo(Context& ctx) {
  console::Console& con = ctx.con;
  using enum console::Colour;
  const console::Colours colours =
      con.IsColourScreen() ? console::Colours{kWhite, kBlue} : console::Colours{kLightGrey, kBlack};
  con.OpenWindow(kWindow, colours, console::kFrameSingle);
  con.SetTextAttr(colours.Attr());
  WriteCredits(ctx, colours);
  bool resized = false;
  {
    // Over the page of the new height the window is drawn as it was opened; the cells it saved
    // belong to the old height, so the screen is drawn afresh once it closes.
    const DialogueOnScreen shown(ctx, [&] {
      resized = true;
      con.DrawPanel(kWindow, colours, console::kFrameSingle);
      WriteCredits(ctx, colours);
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
