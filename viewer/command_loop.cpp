#include "viewer/command_loop.h"

#include <cstdint>

#include "console/mouse_wanted.h"
#include "core/bars.h"
#include "viewer/command_table.h"
#include "viewer/start_up.h"

namespace bv::viewer {

namespace {

namespace scan = console::scan;

struct CommandKey {
  std::uint8_t code = 0;
  bool extended = false;
};

// A resize while the loop waits is drawn at once (see OnResize).
class AwaitingCommand {
 public:
  explicit AwaitingCommand(ViewState& view) : view_(view) { view_.awaiting_command = true; }
  AwaitingCommand(const AwaitingCommand&) = delete;
  AwaitingCommand& operator=(const AwaitingCommand&) = delete;
  ~AwaitingCommand() { view_.awaiting_command = false; }

 private:
  ViewState& view_;
};

// The wheel is one of the loop's keys; a command's own questions and windows read keys
// without it unless they ask.
std::uint8_t WaitForKey(Context& ctx) {
  const AwaitingCommand awaiting(ctx.view);
  const console::MouseWanted wheel(ctx.con);
  return ctx.con.GetKey();
}

// The key as the dispatcher sees it: upper-cased even when it is a scan code, so that for
// instance Alt-F1 (68h) arrives as Up (48h); F10 stands for "M"; while a search is being
// repeated, Enter stands for "R" and any other key ends that.
CommandKey ReadCommandKey(Context& ctx) {
  const std::uint8_t code = console::UpperCase(WaitForKey(ctx));
  const bool extended = ctx.con.ExtendedKey();
  if (extended && code == scan::kF10) {
    ctx.con.SetExtendedKey(false);
    return {'M', false};
  }
  if (ctx.view.enter_repeats) {
    ctx.view.enter_repeats = !extended && code == console::kKeyEnter;
    if (ctx.view.enter_repeats) return {'R', false};
  }
  return {code, extended};
}

}  // namespace

void CommandLoop(Context& ctx) {
  for (;;) {
    const CommandKey key = ReadCommandKey(ctx);
    if (const Command* command = FindCommand(ctx, key.code, key.extended)) {
      if (command->run(ctx) == Next::kQuit) return;
    }
    if (ctx.view.redraw_pending) RedrawScreen(ctx);
    ShowPosition(ctx);
  }
}

}  // namespace bv::viewer
