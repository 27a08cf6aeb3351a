#include "dialogue/line_dialogues.h"

#include <string>

#include "core/bars.h"
#include "dialogue/on_screen.h"
#include "dialogue/prompt.h"

namespace bv::search {

std::string AskLine(viewer::Context& ctx, std::string_view prompt, std::string_view default_text) {
  auto& con = ctx.con;
  con.SetTextAttr(ctx.scheme.status);
  std::string text(default_text);
  std::uint8_t last_key = 0;
  // The editor draws the prompt and the field itself; this keeps the page beneath them.
  const viewer::DialogueOnScreen shown(ctx, nullptr);
  con.PromptEdit(1, ctx.view.screen_rows, kAskFieldWidth, " " + std::string(prompt), text,
                 last_key);
  ctx.search.last_exit_key = last_key;
  con.HideCursor();
  con.GotoXY(1, 1);
  viewer::UseTextColour(ctx);
  viewer::DrawBars(ctx);
  return text;
}

void ShowErrorWaitEsc(viewer::Context& ctx, std::string_view message) {
  auto& con = ctx.con;
  const std::string text = "  " + std::string(message.substr(0, 80)) + ".  Press Esc.  ";
  const auto draw = [&] { con.FastWrite(1, ctx.view.screen_rows, ctx.scheme.status, text); };
  draw();
  const viewer::DialogueOnScreen shown(ctx, draw);
  for (;;) {
    const std::uint8_t key = con.GetKey();
    if (key == console::kKeyEsc && !con.ExtendedKey()) break;
  }
  viewer::DrawBars(ctx);
}

void ClearBottomRow(viewer::Context& ctx) {
  ctx.con.FastWrite(1, ctx.view.screen_rows, ctx.scheme.page, std::string(console::kColumns, ' '));
}

}  // namespace bv::search
