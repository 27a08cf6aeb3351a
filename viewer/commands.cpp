#include "viewer/commands.h"

#include "output/print_text.h"
#include "output/send_to_file.h"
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
  output::SendToFile(ctx);
}

void RunPrintText(Context& ctx) {
  output::PrintText(ctx);
}

void RunLauncher(Context& ctx) {
  (void)ctx;  // launch::OpenLauncher(ctx) goes here.
}

}  // namespace bv::viewer
