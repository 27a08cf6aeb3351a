// SPDX-License-Identifier: MIT
#include "viewer/info.h"

#include "console/layer.h"
#include "dialogue/prompt.h"

namespace bv::viewer {

namespace {
// Shows the book's credits in a framed window until a key is pressed. WriteCredits serves both the
// first drawing and the layer's redraw callback, so a repaint puts back the same rows.
constexpr console::Rect kWindow{8, 6, 72, 20};
constexpr int kTextLeft = 10, kTextRight = 70;
constexpr int kFirstCreditRow = 8;

void WriteCredits(core::Context& ctx, console::Colours colours) {
  // Credits count from 1 and start on row 8, so twelve of them end on row 19, just above the
  // frame's bottom row.
  for (int i = 1; i <= ctx.book.CreditCount(); ++i) {
    ctx.con.WriteCentred(kTextLeft, kTextRight, kFirstCreditRow + i - 1, colours,
                         ctx.book.CreditLine(i));
  }
}
}  // namespace

void ShowInfo(core::Context& ctx) {
  console::Console& con = ctx.con;
  using enum console::Colour;
  const console::Colours colours =
      con.IsColourScreen() ? console::Colours{kWhite, kBlue} : console::Colours{kLightGrey, kBlack};
  {
    const console::Layer window(con, kWindow, colours, console::kFrameSingle, [&] {
      con.DrawPanel(kWindow, colours, console::kFrameSingle);
      WriteCredits(ctx, colours);
    });
    con.SetTextAttr(colours.Attr());
    WriteCredits(ctx, colours);
    con.GetKey();  // any key, and it does nothing else
  }
  dialogue::UseTextColour(ctx);
}

}  // namespace bv::viewer
