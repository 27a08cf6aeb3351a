// SPDX-License-Identifier: MIT
#pragma once

#include "core/context.h"

namespace bv::launch {

// The X command: runs a program link on the page, with a menu when there are several.
void OpenLauncher(core::Context& ctx);
// A click on the page (the console's last one): runs the link of the clicked line as X runs a
// chosen one; elsewhere it does nothing.
void RunClickedLink(core::Context& ctx);

}  // namespace bv::launch
