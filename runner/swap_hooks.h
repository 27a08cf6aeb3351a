// SPDX-License-Identifier: MIT
// The three entry points through which the program runner reaches the memory swapper, so that
// the runner does not depend on how swapping is done.
#pragma once

#include <cstdint>
#include <string>

#include "runner/swap_region.h"

namespace bv::runner {

class SwapHooks {
 public:
  virtual ~SwapHooks() = default;
  // Reserves expanded memory or creates the swap file `swap_file` for one run over `region`;
  // true when SwapExec can be called.
  virtual bool SwapPrepare(SwapRegion& region, const std::string& swap_file) = 0;
  // Writes the region out, gives its memory back, runs the program, and reads the region back.
  // 0 when the program ran, 1 when nothing was run and the region is whole, else a load error.
  virtual std::uint16_t SwapExec(const std::string& path, const std::string& command_line) = 0;
  // Gives the reservation back: the pages freed, or the swap file closed and deleted.
  virtual void SwapRelease() = 0;
};

}  // namespace bv::runner
