// SPDX-License-Identifier: MIT
#include "viewer/command_loop.h"

#include <cstdint>

#include "console/mouse_wanted.h"
#include "core/bars.h"
#include "viewer/command_table.h"
#include "viewer/typed_number.h"

namespace bv::viewer {

namespace {

namespace scan = console::scan;

// The wheel is one of the loop's keys; a command's own questions and windows read keys
// without it unless they ask.
console::Key WaitForKey(core::Context& ctx) {
  const console::MouseWanted wheel(ctx.con);
  return ctx.con.GetKey();
}

// The key as the dispatcher sees it: upper-cased even when it is a scan code, so that for
// instance Alt-F1 (68h) arrives as Up (48h); F10 stands for "M"; while a search is being
// repeated, Enter stands for "R" and any other key ends that.
console::Key ReadCommandKey(core::Context& ctx) {
  const console::Key key = console::UpperCase(WaitForKey(ctx));
  if (key == console::Extended(scan::kF10)) return console::Plain('M');
  if (ctx.view.enter_repeats) {
    ctx.view.enter_repeats = key == console::Plain(console::kKeyEnter);
    if (ctx.view.enter_repeats) return console::Plain('R');
  }
  return key;
}

}  // namespace

void CommandLoop(core::Context& ctx) {
  for (;;) {
    const console::Key key = ReadCommandKey(ctx);
    if (TakeNumberKey(ctx, key)) {
      // a digit, or Backspace, G or % on the digits typed
    } else if (const Command* command = FindCommand(ctx, key)) {
      if (command->run(ctx) == Next::kQuit) return;
    }
    core::ShowPosition(ctx);
  }
}

}  // namespace bv::viewer
