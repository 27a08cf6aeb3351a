// SPDX-License-Identifier: MIT
#include "viewer/start_up.h"

#include <optional>
#include <string>

#include "core/bars.h"
#include "core/position_file.h"
#include "core/renderer.h"
#include "core/schemes.h"
#include "core/screen.h"
#include "dialogue/prompt.h"
#include "menu/contents_menu.h"
#include "viewer/command_loop.h"

namespace bv::viewer {

namespace {

constexpr std::size_t kMaxMargin = console::kColumns;

// The book opens as it always does; where it was left last time is the oldest place Backspace
// goes back to.
void RecallReadingPosition(core::Context& ctx) {
  if (ctx.positions == nullptr) return;
  const std::optional<int> line = ctx.positions->Load();
  if (line && *line > 1 && *line <= ctx.view.line_count) ctx.jumps.Remember(*line);
}

// The page of the new height, beneath whatever windows and dialogues are open: the console
// draws those over it. While the terminal is another program's, only the height is kept.
void OnResize(core::Context& ctx) {
  ctx.view.screen_rows = ctx.con.Rows();
  if (ctx.view.screen_taken) core::RedrawScreen(ctx);
}

}  // namespace

void PadEntries(core::Context& ctx) {
  const int count = ctx.book.EntryCount();
  int width = 0;
  for (int i = 1; i <= count; ++i) {
    std::string_view entry = ctx.book.Entry(i);
    const std::size_t end = entry.find_last_not_of(' ');
    entry = end == std::string_view::npos ? std::string_view() : entry.substr(0, end + 1);
    width = std::max(width, static_cast<int>(entry.size()));
    ctx.book.SetEntry(i, entry);
  }
  ctx.view.entry_width = width;
  for (int i = 1; i <= count; ++i) {
    std::string entry(ctx.book.Entry(i));
    entry.resize(static_cast<std::size_t>(width), ' ');
    ctx.book.SetEntry(i, entry);
  }
}

bool StartUp(core::Context& ctx) {
  console::Console& con = ctx.con;
  core::SetupScreen(ctx);
  ctx.view.start_attr = con.TextAttr();
  if (!core::ChooseScheme(ctx)) return false;

  ctx.view.line_count = ctx.book.LineCount();
  ctx.search.text.clear();
  ctx.view.column_offset = 0;
  dialogue::UseTextColour(ctx);
  if (con.IsColourScreen()) {
    ctx.view.found_attr = 0x30;
    core::SetStatusAttr(ctx);
  } else {
    ctx.view.found_attr = 0x70;
    ctx.scheme.status = 0x0F;
  }
  con.FillRect({1, 1, console::kColumns, ctx.view.screen_rows},
               {console::Colour::kLightGrey, console::Colour::kBlack}, ' ');
  con.HideCursor();
  ctx.view.SetFirstLine(1);
  ctx.view.current_entry = 1;
  RecallReadingPosition(ctx);
  ctx.view.margin.assign(std::min<std::size_t>(ctx.book.LeftMargin(), kMaxMargin), ' ');
  PadEntries(ctx);
  con.SetResizeHandler([&ctx] { OnResize(ctx); });

  if (ctx.book.EntryCount() >= 2) {
    menu::ContentsMenu(ctx);  // draws the bars and the page when it closes
  } else {
    core::DrawBars(ctx);
    core::DrawPage(ctx);
  }
  return true;
}

}  // namespace bv::viewer
