// SPDX-License-Identifier: MIT
// The run screen around one program run: the screen given back with "Executing " and the name,
// the run, then a failure message or the pause, and the screen taken over again.
#pragma once

#include <string>

#include "core/context.h"

namespace bv::launch {

// `link_text` is the chosen line's text; it is overwritten with the bare program name.
void RunLinkedProgram(core::Context& ctx, std::string& link_text);

}  // namespace bv::launch
