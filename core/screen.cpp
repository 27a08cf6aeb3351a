#include "core/screen.h"

namespace bv::viewer {

namespace {
constexpr int kColourTextMode = 3;
constexpr int kLastTextMode = 7;
}  // namespace

void SetupScreen(Context& ctx) {
  console::Console& con = ctx.con;
  if (!ctx.view.screen_taken) {
    con.GetBackend().Acquire();
    ctx.view.screen_taken = true;
  }
  if (con.GetVideoMode() > kLastTextMode) con.SetTextMode(kColourTextMode);
  // The grid follows the terminal's height, whatever it is; the page copes with any.
  con.InitScreen();
  ctx.view.screen_rows = con.Rows();
  if (!con.IsColourScreen()) {
    ctx.view.display_class = 1;
  } else {
    ctx.view.display_class = con.EgaVgaPresent() ? 3 : 2;
  }
  con.BrightBackgrounds(ctx.view.display_class);
  con.HideCursor();
}

void ShutDown(Context& ctx) {
  console::Console& con = ctx.con;
  con.RestoreBlink(ctx.view.display_class);
  con.ShowCursor();
  con.SetTextAttr(ctx.view.start_attr);
  con.SetWindow(1, 1, console::kColumns, con.Rows());
  con.ClrScr();
  // The back end gives the terminal back with the screen it found there (the shell's), so the
  // cleared grid is not sent first: it only means the next take-over starts from blanks.
  if (ctx.view.screen_taken) {
    con.GetBackend().Release();
    ctx.view.screen_taken = false;
  }
}

}  // namespace bv::viewer
