// SPDX-License-Identifier: MIT
// The platform layers a program run needs, gathered behind small interfaces: the program
// entry puts the real ones in, tests put fakes in.
#pragma once

#include <functional>
#include <string_view>

#include "runner/environment.h"
#include "runner/program_start.h"
#include "runner/swap_file_name.h"
#include "runner/swap_hooks.h"
#include "runner/swap_region.h"

namespace bv::runner {

class LaunchServices {
 public:
  Environment env = ProcessEnvironment();
  std::function<CivilDate()> today = Today;
  ProgramStarter* starter = nullptr;  // required
  SwapHooks* swap = nullptr;          // null: every run is a plain run
  SwapRegion* region = nullptr;       // the viewer's large memory; null: nothing to swap
  // Shows a line on the terminal while the viewer has given it back; may be empty.
  std::function<void(std::string_view line)> announce;
  // Shows the pause on the terminal before the viewer takes it again and waits for a key; when
  // empty the pause is drawn in the cells and read with the console.
  std::function<void(std::string_view text)> pause;
};

}  // namespace bv::runner
