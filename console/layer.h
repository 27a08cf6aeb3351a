// SPDX-License-Identifier: MIT
// The console's stack of open windows and dialogues. Each is opened through a Layer that carries
// how it draws itself, for as long as it stands:
//
//   const console::Layer question(con, [&] { DrawQuestion(); });  // over what is beneath
//   const console::Layer window(con, rect, colours, kFrameSingle, [&] { DrawWindow(); });
//
// When the terminal changes its size, the console draws the page (its resize handler) and then
// every layer, from the bottom up, so that nothing has to know what stands beneath it. A draw
// finds the new height in Console::Rows(); a question on the bottom row goes to the new bottom
// row. A window saves the cells beneath it and gives them back when it closes; after a resize
// those cells belong to the old height, so closing it draws the page and the layers beneath
// again instead.
//
// A layer closes when its scope ends. When the scope is left by an exception (the input is
// over, the program ends), a window stays on the screen as the reader last saw it, and the stack
// keeps its cells; only the way of drawing it again goes.
#pragma once

#include <cstdint>
#include <functional>

#include "console/console.h"

namespace bv::console {

class Layer {
 public:
  // A dialogue over what is beneath: nothing is saved; `draw` draws it again after a resize.
  Layer(Console& con, std::function<void()> draw);
  // A pop-up window: the cells beneath are saved and the panel is drawn (Console::DrawPanel);
  // `draw` draws the whole window again after a resize, panel and all.
  Layer(Console& con, Rect rect, Colours colours, int style, std::function<void()> draw);
  Layer(const Layer&) = delete;
  Layer& operator=(const Layer&) = delete;
  ~Layer();

 private:
  Console& con_;
  std::uint64_t id_;
  int exceptions_;  // in flight when the layer was opened
};

}  // namespace bv::console
