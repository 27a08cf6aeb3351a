#include "viewer/commands.h"

#include "menu/contents_menu.h"
#include "search/find_text.h"
#include "viewer/bars.h"
#include "viewer/renderer.h"

namespace bv::viewer {

void RunContentsMenu(Context& ctx) {
  menu::ContentsMenu(ctx);
}

void RunFindText(Context& ctx) {
  search::FindText(ctx);
}

void RunRepeatSearch(Context& ctx) {
  ctx.search.repeat = true;
  search::FindText(ctx);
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
