// SPDX-License-Identifier: MIT
// How a dialogue survives a resized terminal. A dialogue that holds the screen while it waits for
// keys (a question on the bottom row, a window over the page) registers how it draws itself for
// as long as it is open:
//
//   const viewer::DialogueOnScreen shown(ctx, [&] { DrawQuestion(ctx); });
//
// When the terminal changes its height meanwhile, the title row, the page and the legend are
// drawn for the new height and then the dialogue is drawn over them, at ctx.view.screen_rows
// when it lives on the bottom row. Dialogues nest: the page is drawn once, under the outermost,
// and each dialogue is drawn after the ones it stands on. The line editor keeps its own
// registration for the field, so a prompt's draw leaves the typed text to it.
#pragma once

#include <functional>
#include <utility>

#include "console/redraw_on_resize.h"
#include "core/context.h"
#include "core/screen.h"

namespace bv::viewer {

class DialogueOnScreen {
 public:
  DialogueOnScreen(Context& ctx, std::function<void()> draw)
      : redraw_(ctx.con, [&ctx, draw = std::move(draw)] {
          // Set by the viewer's own resize handler, which has run first; the outermost dialogue
          // clears it, so the page is not drawn over a dialogue that stands beneath this one.
          if (ctx.view.redraw_pending) RedrawScreen(ctx);
          if (draw) draw();
        }) {}

 private:
  console::RedrawOnResize redraw_;
};

}  // namespace bv::viewer
