// SPDX-License-Identifier: MIT
#include "launch/launcher.h"

#include <cstdint>
#include <string>

#include "book/decoder.h"
#include "console/console.h"
#include "console/layer.h"
#include "console/mouse_wanted.h"
#include "core/bars.h"
#include "core/renderer.h"
#include "launch/program_link.h"
#include "launch/run_screen.h"

namespace bv::launch {
namespace {

constexpr std::string_view kMenuPrompt =
    " Select program to execute with arrow keys, Press Enter or X to execute, or Esc ";

// The page's lines, whether or not the book has that many left.
struct PageLines {
  int top;  // the line just above the page
  int first;
  int last;
};

PageLines LinesOnScreen(const core::Context& ctx) {
  return {ctx.view.top_line, ctx.view.first_line, ctx.view.top_line + ctx.view.screen_rows - 2};
}

int ScreenRowOf(const PageLines& page, int line) {
  return line - page.top + 1;
}

// The program link on the clicked row of the page, 0 for none.
int LinkAt(const core::Context& ctx, const PageLines& page, console::Console::CellPos click) {
  const int line = page.top + click.row - 1;
  const bool on_page =
      click.col >= 1 && click.col <= console::kColumns && line >= page.first && line <= page.last;
  return on_page && IsProgramLink(ctx.book, line) ? line : 0;
}

bool HasLink(const core::Context& ctx, const PageLines& page) {
  for (int line = page.first; line <= page.last; ++line) {
    if (IsProgramLink(ctx.book, line)) return true;
  }
  return false;
}

class LinkMenu {
 public:
  LinkMenu(core::Context& ctx, PageLines page)
      : ctx_(ctx),
        page_(page),
        highlight_(ctx.con.IsColourScreen() ? 0x30 : 0x70),
        current_(page.top) {}

  // The line to run, or 0 when the reader leaves the menu.
  int Choose() {
    DrawPrompt();
    Move(+1);
    const console::Layer shown(ctx_.con, [this] { DrawAgain(); });
    const console::MouseWanted mouse(ctx_.con);
    for (;;) {
      const console::Key key = console::UpperCase(ctx_.con.GetKey());
      const std::uint8_t code = key.code;
      const bool extended = key.extended;
      if (extended && code == console::scan::kClick) {
        if (const int line = LinkAt(ctx_, page_, ctx_.con.LastClick()); line > 0) return line;
      }
      if (extended && (code == console::scan::kUp || code == console::scan::kLeft)) Move(-1);
      if (extended && (code == console::scan::kDown || code == console::scan::kRight)) Move(+1);
      // Extended keys with these codes leave the menu too, choosing nothing.
      if (code == console::kKeyEnter || code == console::kKeyEsc || code == 'X')
        return !extended && code != console::kKeyEsc && OnPage(current_) ? current_ : 0;
    }
  }

 private:
  void DrawPrompt() {
    const std::uint8_t prompt_attr = ctx_.con.IsColourScreen() ? 0x4E : 0x70;
    ctx_.con.FastWrite(1, ctx_.view.screen_rows, prompt_attr, kMenuPrompt);
  }

  bool OnPage(int line) const { return line >= page_.first && line <= page_.last; }

  // The page of the new height over the page that was; the highlight stays on its link while
  // that is still on the page, and otherwise goes to the first link there is. A page without
  // links leaves nothing to run.
  void DrawAgain() {
    page_ = LinesOnScreen(ctx_);
    DrawPrompt();
    if (OnPage(current_)) {
      Highlight();
    } else {
      current_ = page_.top;
      if (HasLink(ctx_, page_)) Move(+1);
    }
  }

  void Move(int direction) {
    if (OnPage(current_)) core::DrawLine(ctx_, current_, ScreenRowOf(page_, current_));
    if (!HasLink(ctx_, page_)) return;
    do {
      if (direction > 0) {
        current_ = current_ >= page_.last ? page_.first : current_ + 1;
      } else {
        current_ = current_ <= page_.first ? page_.last : current_ - 1;
      }
    } while (!IsProgramLink(ctx_.book, current_));
    Highlight();
  }

  void Highlight() {
    const int row = ScreenRowOf(page_, current_);
    for (int col = 1; col <= console::kColumns; ++col) {
      const char ch = static_cast<char>(ctx_.con.ReadScreenChar(col, row));
      ctx_.con.FastWrite(col, row, highlight_, std::string_view(&ch, 1));
    }
  }

  core::Context& ctx_;
  PageLines page_;
  const std::uint8_t highlight_;
  int current_;
};

int ChooseLink(core::Context& ctx) {
  const PageLines page = LinesOnScreen(ctx);
  int links = 0, only = 0;
  for (int line = page.first; line <= page.last; ++line) {
    if (IsProgramLink(ctx.book, line)) {
      if (links++ == 0) only = line;
    }
  }
  if (links == 0) return 0;
  if (links == 1) return only;
  return LinkMenu(ctx, page).Choose();
}

void RunLink(core::Context& ctx, int line) {
  std::string text = book::LineText(ctx.book, line, true);
  RunLinkedProgram(ctx, text);
}

}  // namespace

void OpenLauncher(core::Context& ctx) {
  if (const int line = ChooseLink(ctx); line > 0) RunLink(ctx, line);
  core::DrawBars(ctx);
  core::DrawPage(ctx);
}

void RunClickedLink(core::Context& ctx) {
  const int line = LinkAt(ctx, LinesOnScreen(ctx), ctx.con.LastClick());
  if (line == 0) return;
  RunLink(ctx, line);
  core::DrawBars(ctx);
  core::DrawPage(ctx);
}

}  // namespace bv::launch
