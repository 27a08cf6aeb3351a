#include "viewer/command_loop.h"

#include <cstdint>

#include "console/mouse_wanted.h"
#include "console/redraw_on_resize.h"
#include "viewer/bars.h"
#include "viewer/commands.h"
#include "viewer/info.h"
#include "viewer/renderer.h"
#include "viewer/schemes.h"
#include "viewer/screen.h"
#include "viewer/start_up.h"

namespace bv::viewer {

namespace {

namespace scan = console::scan;

// Sideways limits: single steps go up to 186, steps of eight up to 193.
constexpr int kLastStepFrom = 185;
constexpr int kWideStep = 8;
// Lines a notch of the mouse wheel scrolls.
constexpr int kWheelLines = 3;

struct CommandKey {
  std::uint8_t code = 0;
  bool extended = false;
};

enum class Next { kGoOn, kQuit };

// The key as the dispatcher sees it: upper-cased even when it is a scan code, so that for
// instance Alt-F1 (68h) arrives as Up (48h); F10 stands for "M"; while a search is being
// repeated, Enter stands for "R" and any other key ends that.
CommandKey ReadCommandKey(Context& ctx) {
  ctx.view.awaiting_command = true;
  std::uint8_t code = 0;
  try {
    const console::MouseWanted mouse(ctx.con);  // the wheel scrolls the page
    code = console::UpperCase(ctx.con.GetKey());
  } catch (...) {
    ctx.view.awaiting_command = false;
    throw;
  }
  ctx.view.awaiting_command = false;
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

void ScrollSideways(Context& ctx, int offset) {
  ctx.view.column_offset = offset;
  DrawPage(ctx);
}

void StepRight(Context& ctx, int step) {
  if (ctx.view.column_offset <= kLastStepFrom) ScrollSideways(ctx, ctx.view.column_offset + step);
}

void MoveTo(Context& ctx, int first_line) {
  ctx.view.SetFirstLine(first_line);
  DrawPage(ctx);
}

void PageDown(Context& ctx) {
  const ViewState& v = ctx.view;
  if (v.first_line + v.PageStep() < v.line_count) MoveTo(ctx, v.first_line + v.PageStep());
}

void PageUp(Context& ctx) {
  const ViewState& v = ctx.view;
  if (v.top_line <= 0) return;
  MoveTo(ctx, v.first_line <= v.PageStep() ? 1 : v.first_line - v.PageStep());
}

// The last line on the bottom text row.
void GoToEnd(Context& ctx) {
  const ViewState& v = ctx.view;
  const int text_rows = std::max(1, v.TextRows());
  if (text_rows < v.line_count) MoveTo(ctx, v.line_count - text_rows + 1);
}

void NextScheme(Context& ctx) {
  if (!ctx.con.IsColourScreen()) return;
  const int scheme = ctx.book.ColourScheme();
  ctx.book.SetColourScheme(static_cast<std::uint8_t>(scheme >= kLastScheme ? 0 : scheme + 1));
  ApplyScheme(ctx, ctx.book.ColourScheme());
  SetStatusAttr(ctx);
  DrawBars(ctx);
  DrawPage(ctx);
}

// A wheel notch moves the page as that many line steps do, each within the book's bounds.
void WheelCommand(Context& ctx, std::uint8_t code) {
  for (int i = 0; i < kWheelLines; ++i) {
    if (code == scan::kWheelDown) {
      LineDown(ctx);
    } else {
      LineUp(ctx);
    }
  }
}

void ExtendedCommand(Context& ctx, std::uint8_t code) {
  switch (code) {
    case scan::kWheelUp:
    case scan::kWheelDown:
      WheelCommand(ctx, code);
      break;
    case scan::kUp:  // also Alt-F1
      LineUp(ctx);
      break;
    case scan::kDown:  // also Alt-F9
      LineDown(ctx);
      break;
    case scan::kLeft:  // also Alt-F4
      if (ctx.view.column_offset > 0) ScrollSideways(ctx, ctx.view.column_offset - 1);
      break;
    case scan::kRight:  // also Alt-F6
      StepRight(ctx, 1);
      break;
    case scan::kShiftF1:  // also Ctrl-Right
      StepRight(ctx, kWideStep);
      break;
    case scan::kShiftTab:
    case scan::kDel:  // also Ctrl-Left
      ScrollSideways(ctx,
                     ctx.view.column_offset < kWideStep ? 0 : ctx.view.column_offset - kWideStep);
      break;
    case scan::kPgDn:  // also Alt-F10
      PageDown(ctx);
      break;
    case scan::kPgUp:  // also Alt-F2
      PageUp(ctx);
      break;
    case scan::kHome:  // also Ctrl-F10
    case scan::kCtrlPgUp:
      MoveTo(ctx, 1);
      break;
    case scan::kEnd:      // also Alt-F8
    case scan::kShiftF3:  // also Ctrl-PgDn
      GoToEnd(ctx);
      break;
    case scan::kAltC:
      NextScheme(ctx);
      break;
    default:
      break;
  }
}

// "  Quit? (Y/N) Y  " on the bottom row, the cursor on its "Y".
void ShowQuitQuestion(Context& ctx) {
  console::Console& con = ctx.con;
  con.GotoXY(1, ctx.view.screen_rows);
  con.SetTextAttr(0x07);
  WriteAtCursor(ctx, "  Quit? (Y/N) Y  ");
  con.GotoXY(con.WhereX() - 3, con.WhereY());
  con.ShowCursor();
}

Next AskQuit(Context& ctx) {
  console::Console& con = ctx.con;
  ShowQuitQuestion(ctx);
  // The question stays on the bottom row of whatever height the terminal takes meanwhile,
  // over the page and bars drawn for that height.
  const console::RedrawOnResize redraw_on_resize(con, [&ctx] {
    RedrawScreen(ctx);
    ShowQuitQuestion(ctx);
  });
  for (;;) {
    switch (console::UpperCase(con.GetKey())) {
      case console::kKeyEnter:
      case 'Y':
        return Next::kQuit;
      case console::kKeyEsc:
      case 'N':
        con.HideCursor();
        DrawBars(ctx);
        return Next::kGoOn;
      default:
        break;
    }
  }
}

Next PlainCommand(Context& ctx, std::uint8_t code) {
  const bool has_menu = ctx.book.EntryCount() >= 2;
  switch (code) {
    case 'F':
      RunFindText(ctx);
      break;
    case 'R':
      if (!ctx.search.text.empty()) RunRepeatSearch(ctx);
      break;
    case 'T':
      if (ctx.book.MaySendToFile()) RunSendToFile(ctx);
      break;
    case 'P':
      if (ctx.book.MayPrint()) RunPrintText(ctx);
      break;
    case 'M':
      if (has_menu) RunContentsMenu(ctx);
      break;
    case 'I':
      ShowInfo(ctx);
      break;
    case 'X':
      RunLauncher(ctx);
      break;
    case ' ':
      LineDown(ctx);
      break;
    case console::kKeyTab:
      StepRight(ctx, kWideStep);
      break;
    case console::kKeyEsc:
      if (has_menu) {
        RunContentsMenu(ctx);
        break;
      }
      return AskQuit(ctx);
    case 'Q':
      return Next::kQuit;
    default:
      break;
  }
  return Next::kGoOn;
}

}  // namespace

void CommandLoop(Context& ctx) {
  for (;;) {
    const CommandKey key = ReadCommandKey(ctx);
    const Next next =
        key.extended ? (ExtendedCommand(ctx, key.code), Next::kGoOn) : PlainCommand(ctx, key.code);
    if (next == Next::kQuit) return;
    if (ctx.view.redraw_pending) RedrawScreen(ctx);
    ShowPosition(ctx);
  }
}

}  // namespace bv::viewer
