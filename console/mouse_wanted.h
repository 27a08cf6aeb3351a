// SPDX-License-Identifier: MIT
// Mouse reports for the reader that waits for a key while this lives: wheel notches and clicks
// reach Console::GetKey as scan::kWheelUp, kWheelDown and kClick, and whatever was wanted
// before comes back afterwards, on every way out.
#pragma once

#include "console/console.h"

namespace bv::console {

class MouseWanted {
 public:
  explicit MouseWanted(Console& con) : con_(con), before_(con.MouseWanted()) {
    con_.WantMouse(true);
  }
  ~MouseWanted() { con_.WantMouse(before_); }
  MouseWanted(const MouseWanted&) = delete;
  MouseWanted& operator=(const MouseWanted&) = delete;

 private:
  Console& con_;
  bool before_;
};

}  // namespace bv::console
