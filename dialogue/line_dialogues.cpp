// SPDX-License-Identifier: MIT
#include "dialogue/line_dialogues.h"

#include <string>
#include <utility>

#include "console/layer.h"
#include "console/line_editor.h"
#include "core/bars.h"
#include "dialogue/prompt.h"

namespace bv::dialogue {

// Runs the prompts and messages that take over the bottom row. AskLine and ShowErrorWaitEsc wait
// for the reader and end with DrawBars; ClearBottomRow only blanks the row and leaves the bars to
// its caller.
LineAnswer AskLine(core::Context& ctx, std::string_view prompt, std::string_view default_text) {
  auto& con = ctx.con;
  con.SetTextAttr(ctx.scheme.status);
  // The editor draws the prompt and the field again itself after a resize.
  console::Edited edited = console::PromptEdit(con, 1, ctx.view.screen_rows, kAskFieldWidth,
                                               " " + std::string(prompt), default_text);
  con.HideCursor();
  con.GotoXY(1, 1);
  UseTextColour(ctx);
  core::DrawBars(ctx);
  return {std::move(edited.text), edited.end != console::Plain(console::kKeyEsc)};
}

void ShowErrorWaitEsc(core::Context& ctx, std::string_view message) {
  auto& con = ctx.con;
  const std::string text = "  " + std::string(message.substr(0, 80)) + ".  Press Esc.  ";
  // Reads screen_rows at each call, so one lambda serves the first drawing and a redraw on a moved
  // bottom row. It holds text by reference, so text must outlive the layer.
  const auto draw = [&] { con.FastWrite(1, ctx.view.screen_rows, ctx.scheme.status, text); };
  draw();
  const console::Layer shown(con, draw);
  for (;;) {
    if (con.GetKey() == console::Plain(console::kKeyEsc)) break;
  }
  core::DrawBars(ctx);
}

void ClearBottomRow(core::Context& ctx) {
  ctx.con.FastWrite(1, ctx.view.screen_rows, ctx.scheme.page, std::string(console::kColumns, ' '));
}

}  // namespace bv::dialogue
