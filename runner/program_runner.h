// SPDX-License-Identifier: MIT
// Runs one program: finds it, names the swap file, and starts it with the viewer swapped out
// unless the link asks for a plain run or swapping is not possible.
#pragma once

#include <cstdint>
#include <string>

#include "runner/launch_services.h"

namespace bv::runner {

struct RunRequest {
  std::string name;       // as the link gives it
  std::string arguments;  // the command line
  bool no_swap = false;
};

// The result code: 0 ran, 1 the swap failed and nothing ran, 2 not found, 8 not enough memory,
// else another load error. `swap_digit` is the swap file name's digit, kept between runs.
std::uint16_t RunProgram(LaunchServices& services, const RunRequest& request, char& swap_digit);

}  // namespace bv::runner
