// SPDX-License-Identifier: MIT
// "Quit?" on the bottom row, for books without a contents menu to go back to.
#pragma once

#include "core/context.h"

namespace bv::viewer {

// True when the reader answered yes.
bool AskQuit(core::Context& ctx);

}  // namespace bv::viewer
