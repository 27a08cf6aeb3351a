// SPDX-License-Identifier: MIT
// While a command holds the screen and waits for keys, a resized terminal gets that command's
// screen again at once. The handler it stands in for runs first, so the viewer still learns
// the new height; the old handler comes back when the command is over.
#pragma once

#include <functional>
#include <utility>

#include "console/console.h"

namespace bv::console {

class RedrawOnResize {
 public:
  RedrawOnResize(Console& con, std::function<void()> redraw)
      : con_(con), outer_(con.ResizeHandler()) {
    con_.SetResizeHandler([this, redraw = std::move(redraw)] {
      if (outer_) outer_();
      redraw();
    });
  }
  RedrawOnResize(const RedrawOnResize&) = delete;
  RedrawOnResize& operator=(const RedrawOnResize&) = delete;
  ~RedrawOnResize() { con_.SetResizeHandler(outer_); }

 private:
  Console& con_;
  std::function<void()> outer_;
};

}  // namespace bv::console
