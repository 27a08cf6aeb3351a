// SPDX-License-Identifier: MIT
// The viewer's main line: start-up, the key dispatcher, and the program run as a whole.
#pragma once

#include "core/context.h"

namespace bv::viewer {

// Everything up to the first page (or the contents menu). Returns false when the program is
// to end at once (a refused colour number).
bool StartUp(core::Context& ctx);
void CommandLoop(core::Context& ctx);
// StartUp, CommandLoop and ShutDown; returns the exit code. Ends cleanly when the input is
// closed (a terminating signal) or a command ends the program.
int RunViewer(core::Context& ctx);

}  // namespace bv::viewer
