// The wheel as keys for as long as a reader of keys that knows it waits; afterwards the console
// goes back to what it wanted before.
#pragma once

#include "console/console.h"

namespace bv::viewer {

class MouseWanted {
 public:
  explicit MouseWanted(console::Console& con) : con_(con), before_(con.MouseWanted()) {
    con_.WantMouse(true);
  }
  MouseWanted(const MouseWanted&) = delete;
  MouseWanted& operator=(const MouseWanted&) = delete;
  ~MouseWanted() { con_.WantMouse(before_); }

 private:
  console::Console& con_;
  bool before_;
};

}  // namespace bv::viewer
