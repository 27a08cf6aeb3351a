#include "viewer/info.h"

#include "viewer/bars.h"

namespace bv::viewer {

namespace {
constexpr int kLeft = 8, kTop = 6, kRight = 72, kBottom = 20;
constexpr int kTextLeft = 10, kTextRight = 70;
constexpr int kFirstCreditRow = 8;
}  // namespace

void ShowInfo(Context& ctx) {
  console::Console& con = ctx.con;
  const bool colour = con.IsColourScreen();
  const int fg = colour ? 15 : 7;
  const int bg = colour ? 1 : 0;
  con.OpenWindow(kLeft, kTop, kRight, kBottom, fg, bg, console::kFrameSingle);
  con.SetTextAttr(console::MakeAttr(fg, bg));
  for (int i = 1; i <= ctx.book.CreditCount(); ++i) {
    con.WriteCentred(kTextLeft, kTextRight, kFirstCreditRow + i - 1, fg, bg,
                     ctx.book.CreditLine(i));
  }
  con.GetKey();  // any key, and it does nothing else
  con.CloseWindow();
  UseTextColour(ctx);
}

}  // namespace bv::viewer
