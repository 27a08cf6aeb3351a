// SPDX-License-Identifier: MIT
#pragma once

#include "core/context.h"

namespace bv::output {

// The T command.
void SendToFile(core::Context& ctx);

}  // namespace bv::output
