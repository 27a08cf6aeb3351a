/*
 * Hands each command to the library that carries it out, with the same context; only the repeated
 * search sets something first.
 */
#include "viewer/commands.h"

#include "launch/launcher.h"

#include "core/bars.h"
#include "core/renderer.h"
#include "menu/contents_menu.h"
#include "output/print_text.h"
#include "output/send_to_file.h"
#include "search/find_text.h"

namespace bv::viewer {

void RunContentsMenu(Context& ctx) {
  menu::ContentsMenu(ctx);
}

void RunFindText(Context& ctx) {
  search::FindText(ctx);
}

void RunRepeatSearch(Context& ctx) {
  // The flag is lowered again after the search, so the next RunFindText starts without it.
  ctx.search.repeat = true;
  search::FindText(ctx);
  ctx.search.repeat = false;
}

void RunSendToFile(Context& ctx) {
  output::SendToFile(ctx);
}

void RunPrintText(Context& ctx) {
  output::PrintText(ctx);
}

void RunLauncher(Context& ctx) {
  launch::OpenLauncher(ctx);
}

}  // namespace bv::viewer
