// SPDX-License-Identifier: MIT
#pragma once

#include "core/context.h"

namespace bv::viewer {

void ShowInfo(core::Context& ctx);

}  // namespace bv::viewer
