// SPDX-License-Identifier: MIT
#include "viewer/help.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "console/layer.h"
#include "console/mouse_wanted.h"
#include "core/bars.h"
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

// Open for as long as it lives; after a resize it is drawn again in the frame of the new height.
class HelpWindow {
 public:
  explicit HelpWindow(core::Context& ctx)
      : ctx_(ctx),
        lines_(HelpLines(ctx)),
        frame_(FrameFor(ctx.con.Rows())),
        window_(ctx.con, Box(), PageColours(), console::kFrameSingle, [this] { DrawAgain(); }) {
    DrawInside();
  }
  HelpWindow(const HelpWindow&) = delete;
  HelpWindow& operator=(const HelpWindow&) = delete;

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

  console::Rect Box() const { return {kLeft, frame_.top, kRight, frame_.bottom}; }
  console::Colours PageColours() const { return console::Colours::Of(ctx_.scheme.page); }

  void DrawAgain() {
    frame_ = FrameFor(ctx_.con.Rows());
    ctx_.con.DrawPanel(Box(), PageColours(), console::kFrameSingle);
    DrawInside();
  }
  void DrawInside() {
    top_ = std::clamp(top_, 0, LastTop());
    DrawFrameTexts();
    DrawText();
  }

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
    core::CentreText(ctx_, kLeft + 1, kRight - 1, frame_.top, ctx_.scheme.bar, kTitle);
    if (frame_.bottom == frame_.top) return;
    const std::string_view hint = LastTop() > 0 ? kScrollHint : kCloseHint;
    core::CentreText(ctx_, kLeft + 1, kRight - 1, frame_.bottom, ctx_.scheme.page, hint);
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

  core::Context& ctx_;
  std::vector<HelpLine> lines_;
  Frame frame_;
  int top_ = 0;            // the line on the first text row
  console::Layer window_;  // last: it draws with the members above
};

}  // namespace

// When the input ends or a command ends the program meanwhile, the window stays on the screen
// as the reader last saw it, as every window does; the stack still owns its cells.
void ShowHelp(core::Context& ctx) {
  console::Console& con = ctx.con;
  HelpWindow window(ctx);
  const console::MouseWanted wheel(con);
  for (;;) {
    if (!window.Take(console::UpperCase(con.GetKey()))) break;
  }
}

}  // namespace bv::viewer
