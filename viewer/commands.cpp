#include "viewer/commands.h"

#include "viewer/bars.h"
#include "viewer/renderer.h"

namespace bv::viewer {

void RunContentsMenu(Context& ctx) {
  // menu::ContentsMenu(ctx) goes here; until then the page stays in view.
  DrawBars(ctx);
  DrawPage(ctx);
}

void RunFindText(Context& ctx) {
  (void)ctx;  // search::FindText(ctx) goes here.
}

void RunRepeatSearch(Context& ctx) {
  ctx.search.repeat = true;
  // search::FindText(ctx) goes here.
  ctx.search.repeat = false;
}

void RunSendToFile(Context& ctx) {
  (void)ctx;  // output::SendToFile(ctx) goes here.
}

void RunPrintText(Context& ctx) {
  (void)ctx;  // output::PrintText(ctx) goes here.
}

void RunLauncher(Context& ctx) {
  (void)ctx;  // launch::OpenLauncher(ctx) goes here.
}

}  // namespace bv::viewer
