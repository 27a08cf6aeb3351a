// SPDX-License-Identifier: MIT
// The real platform layers of program runs, owned for the viewer's lifetime: the program
// starter, expanded memory as BOOKVIEW_EMS_PAGES asks, and the swapper over the viewer's large
// memory. Going away gives any reservation back.
#pragma once

#include <memory>

#include "console/given_back_terminal.h"
#include "runner/expanded_memory.h"
#include "runner/launch_services.h"
#include "runner/program_start.h"
#include "runner/swap_region.h"
#include "runner/swapper.h"

namespace bv::launch {

class PosixLaunch {
 public:
  // `terminal` shows the line before a run and the pause after it; null: neither is shown there.
  PosixLaunch(runner::SwapRegion* region, console::GivenBackTerminal* terminal,
              runner::Environment env = runner::ProcessEnvironment());
  PosixLaunch(const PosixLaunch&) = delete;
  PosixLaunch& operator=(const PosixLaunch&) = delete;

  runner::LaunchServices& Services() { return services_; }

 private:
  runner::PosixProgramStarter starter_;
  std::unique_ptr<runner::ExpandedMemory> ems_;
  runner::Swapper swapper_;
  runner::LaunchServices services_;
};

}  // namespace bv::launch
