// SPDX-License-Identifier: MIT
#include "core/screen.h"

#include "core/bars.h"
#include "core/renderer.h"

namespace bv::core {

void SetupScreen(Context& ctx) {
  console::Console& con = ctx.con;
  if (!ctx.view.screen_taken) {
    con.GetBackend().Acquire();
    ctx.view.screen_taken = true;
  }
  // The grid follows the terminal's height, whatever it is; the page copes with any.
  con.MatchTerminalHeight();
  ctx.view.screen_rows = con.Rows();
  con.BrightBackgrounds();
  con.HideCursor();
}

void ShutDown(Context& ctx) {
  console::Console& con = ctx.con;
  con.RestoreBlink();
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

void RedrawScreen(Context& ctx) {
  DrawBars(ctx);
  DrawPage(ctx);
}

}  // namespace bv::core
