// SPDX-License-Identifier: MIT
#include "launch/posix_launch.h"

#include <optional>
#include <string>

namespace bv::launch {

PosixLaunch::PosixLaunch(runner::SwapRegion* region, console::GivenBackTerminal* terminal,
                         runner::Environment env)
    : ems_(runner::OpenExpandedMemory(env)), swapper_(ems_.get(), starter_) {
  swapper_.SetEmsAllowed(true);
  // Moved only now, because the initialiser list still needed env to open the expanded memory.
  services_.env = std::move(env);
  // These pointers lead to this object's own members, so services_ must not be used after it is
  // gone.
  services_.starter = &starter_;
  services_.swap = &swapper_;
  services_.region = region;
  // Without a terminal, announce and pause stay empty, which RunLinkedProgram and ReturnToText
  // test for before calling.
  if (terminal == nullptr) return;
  services_.announce = [terminal](std::string_view line) { terminal->WriteLine(line); };
  const std::optional<std::string> no_colour = services_.env("NO_COLOR");
  // An empty NO_COLOR counts as unset.
  const bool colour = !no_colour || no_colour->empty();
  services_.pause = [terminal, colour](std::string_view text) { terminal->Pause(text, colour); };
}

}  // namespace bv::launch
