// SPDX-License-Identifier: MIT
#pragma once

#include "core/context.h"

namespace bv::launch {

// The X command: runs a program link on the page, with a menu when there are several.
void OpenLauncher(viewer::Context& ctx);

}  // namespace bv::launch
