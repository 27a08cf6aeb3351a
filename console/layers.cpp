// SPDX-License-Identifier: MIT
// The stack of open windows and dialogues, and how a resized screen is drawn again from it.
#include <algorithm>
#include <exception>
#include <utility>

#include "console/console.h"
#include "console/layer.h"

namespace bv::console {

Layer::Layer(Console& con, std::function<void()> draw)
    : con_(con),
      id_(con.PushLayer(std::move(draw), std::nullopt)),
      exceptions_(std::uncaught_exceptions()) {}

// The cells are saved in the initialiser list, before DrawPanel in the body writes over them.
Layer::Layer(Console& con, Rect rect, Colours colours, int style, std::function<void()> draw)
    : con_(con),
      id_(con.PushLayer(std::move(draw), con.SaveWindow(rect))),
      exceptions_(std::uncaught_exceptions()) {
  con_.DrawPanel(rect, colours, style);
}

Layer::~Layer() {
  // The count is compared with the one at opening, not with zero, so a layer opened and closed by
  // a destructor during unwinding still closes normally.
  if (std::uncaught_exceptions() > exceptions_) {
    con_.LeaveLayer(id_);
  } else {
    con_.CloseLayer(id_);
  }
}

void Console::OpenWindow(Rect rect, Colours colours, int style) {
  // With a null draw, DrawAgain passes over this window, though its saved cells make WindowDepth
  // count it.
  PushLayer(nullptr, SaveWindow(rect));
  DrawPanel(rect, colours, style);
}

void Console::CloseWindow() {
  // The search runs from the top and passes over dialogues, which stay open: with window 1 under
  // dialogue 2, window 1 closes.
  const auto top = std::find_if(layers_.rbegin(), layers_.rend(),
                                [](const StackedLayer& layer) { return layer.window.has_value(); });
  if (top != layers_.rend()) CloseLayer(top->id);
}

int Console::WindowDepth() const {
  return static_cast<int>(std::count_if(
      layers_.begin(), layers_.end(), [](const StackedLayer& l) { return l.window.has_value(); }));
}

std::uint64_t Console::PushLayer(std::function<void()> draw, std::optional<SavedWindow> window) {
  // Ids only rise, so a Layer whose entry is gone cannot close a later one by mistake.
  const std::uint64_t id = next_layer_id_++;
  layers_.push_back(StackedLayer{id, std::move(draw), std::move(window)});
  return id;
}

Console::SavedWindow Console::SaveWindow(Rect rect) const {
  SavedWindow saved{rect, SaveRect(rect), 0, 0, {}};
  GetCursor(saved.cursor_col, saved.cursor_row, saved.cursor.start, saved.cursor.end);
  return saved;
}

void Console::CloseLayer(std::uint64_t id) {
  const auto at = std::find_if(layers_.begin(), layers_.end(),
                               [id](const StackedLayer& layer) { return layer.id == id; });
  if (at == layers_.end()) return;  // a bare CloseWindow took it already
  // The entry leaves the stack before GiveBack, which may call DrawAgain; otherwise the closed
  // window would be drawn again.
  std::optional<SavedWindow> window = std::move(at->window);
  layers_.erase(at);
  if (window) GiveBack(*window);
}

void Console::LeaveLayer(std::uint64_t id) {
  const auto at = std::find_if(layers_.begin(), layers_.end(),
                               [id](const StackedLayer& layer) { return layer.id == id; });
  if (at == layers_.end()) return;
  // The entry keeps its cells, so a later CloseWindow can still give them back.
  if (at->window) {
    at->draw = nullptr;  // what it drew with is going out of scope
  } else {
    layers_.erase(at);
  }
}

void Console::GiveBack(const SavedWindow& window) {
  if (!window.stale) RestoreRect(window.rect, window.cells);
  // A cursor saved on row 50 goes to row 25 when the screen now has 25. DrawAgain comes last, so
  // cursor moves made by the draws stand.
  SetCursorPos(window.cursor_col, std::min(window.cursor_row, rows_));
  SetCursorShape(window.cursor.start, window.cursor.end);
  if (window.stale) DrawAgain();
}

void Console::DrawAgain() {
  if (on_resize_) on_resize_();
  for (const StackedLayer& layer : layers_) {  // a draw only draws: the stack stays as it is
    if (layer.draw) layer.draw();
  }
}

void Console::MarkSavedCellsStale() {
  for (StackedLayer& layer : layers_) {
    if (layer.window) layer.window->stale = true;
  }
}

}  // namespace bv::console
