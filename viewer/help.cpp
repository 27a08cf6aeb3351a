// SPDX-License-Identifier: MIT
#include "viewer/help.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "console/mouse_wanted.h"
#include "console/redraw_on_resize.h"
#include "core/bars.h"
#include "core/screen.h"
#include "viewer/help_text.h"

namespace bv::viewer {

namespace {

namespace scan = console::scan;

// The whole width, so that no letter of the page shows beside it; the frame stands one column
// inside, the text one more, a blank either side.
constexpr int kLeft = 1, kRight = console::kColumns;
constexpr int kTextLeft = kLeft + 3, kTextWidth = kRight - kLeft - 5;
static_assert(kTextWidth == kHelpWidth);
constexpr std::string_view kTitle = " Help ";
constexpr std::string_view kCloseHint = " Esc closes ";
constexpr std::string_view kScrollHint = " \x18/\x19, PgUp/PgDn scroll; Esc closes ";
constexpr int kWheelLines = 3;

// Over the text rows, so the title row and the legend stay in view; a terminal too short for
// that gets the whole height.
struct Frame {
  int top = 2, bottom = 24;
  int TextRows() const { return std::max(0, bottom - top - 1); }
};

Frame FrameFor(int rows) {
  if (rows >= 5) return {2, rows - 1};
  return {1, rows};
}

class HelpWindow {
 public:
  explicit HelpWindow(Context& ctx) : ctx_(ctx), lines_(HelpLines(ctx)) { Open(); }
  HelpWindow(const HelpWindow&) = delete;
  HelpWindow& operator=(const HelpWindow&) = delete;

  void Close() { ctx_.con.CloseWindow(); }

  // The page of the new height beneath, and the window over it again.
  void Reopen() {
    ctx_.con.CloseWindow();
    RedrawScreen(ctx_);
    Open();
  }

  // False for a key that closes the window.
  bool Take(console::Key key) {
    if (Closes(key)) return false;
    const int page = std::max(1, frame_.TextRows());
    if (key.extended) {
      switch (key.code) {
        case scan::kUp:
          return ScrollBy(-1);
        case scan::kDown:
          return ScrollBy(1);
        case scan::kWheelUp:
          return ScrollBy(-kWheelLines);
        case scan::kWheelDown:
          return ScrollBy(kWheelLines);
        case scan::kPgUp:
          return ScrollBy(-page);
        case scan::kPgDn:
          return ScrollBy(page);
        case scan::kHome:
          return ScrollTo(0);
        case scan::kEnd:
          return ScrollTo(LastTop());
        default:
          return true;
      }
    }
    switch (key.code) {
      case 'K':
        return ScrollBy(-1);
      case 'J':
      case ' ':
        return ScrollBy(1);
      case 'B':
        return ScrollBy(-page);
      default:
        return true;
    }
  }

 private:
  static bool Closes(console::Key key) {
    return key == console::Extended(scan::kF1) || key == console::Plain(console::kKeyEsc) ||
           key == console::Plain('?') || key == console::Plain('H') || key == console::Plain('Q');
  }

  void Open() {
    console::Console& con = ctx_.con;
    frame_ = FrameFor(con.Rows());
    con.OpenWindow(kLeft, frame_.top, kRight, frame_.bottom, Fg(), Bg(), console::kFrameSingle);
    top_ = std::clamp(top_, 0, LastTop());
    DrawFrameTexts();
    DrawText();
  }

  int Fg() const { return ctx_.scheme.page & 0x0F; }
  int Bg() const { return ctx_.scheme.page >> 4; }
  int LastTop() const { return std::max(0, static_cast<int>(lines_.size()) - frame_.TextRows()); }

  bool ScrollBy(int lines) { return ScrollTo(top_ + lines); }
  bool ScrollTo(int top) {
    top = std::clamp(top, 0, LastTop());
    if (top != top_) {
      top_ = top;
      DrawText();
    }
    return true;
  }

  void DrawFrameTexts() {
    CentreText(ctx_, kLeft + 1, kRight - 1, frame_.top, ctx_.scheme.bar, kTitle);
    if (frame_.bottom == frame_.top) return;
    const std::string_view hint = LastTop() > 0 ? kScrollHint : kCloseHint;
    CentreText(ctx_, kLeft + 1, kRight - 1, frame_.bottom, ctx_.scheme.page, hint);
  }

  void DrawText() {
    for (int i = 0; i < frame_.TextRows(); ++i) {
      const std::size_t index = static_cast<std::size_t>(top_ + i);
      const HelpLine line = index < lines_.size() ? lines_[index] : HelpLine{};
      std::string text = line.text;
      text.resize(kTextWidth, ' ');
      const std::uint8_t attr = line.heading ? ctx_.scheme.emphasis1 : ctx_.scheme.page;
      ctx_.con.FastWrite(kTextLeft, frame_.top + 1 + i, attr, text);
    }
  }

  Context& ctx_;
  std::vector<HelpLine> lines_;
  Frame frame_;
  int top_ = 0;  // the line on the first text row
};

}  // namespace

// When the input ends or a command ends the program meanwhile, the window stays on the screen
// as the reader last saw it, as every window does; the stack still owns its cells.
void ShowHelp(Context& ctx) {
  console::Console& con = ctx.con;
  HelpWindow window(ctx);
  {
    // Kept apart from the window, so that one way of drawing every dialogue again can take its
    // place.
    const console::RedrawOnResize redraw_on_resize(con, [&window] { window.Reopen(); });
    const console::MouseWanted wheel(con);
    for (;;) {
      if (!window.Take(console::UpperCase(con.GetKey()))) break;
    }
  }
  window.Close();
}

}  // namespace bv::viewer
