// SPDX-License-Identifier: MIT
// The help window: every key and setting, framed over the page's whole width, scrolled with the
// arrows and the page keys; Esc, Q or a help key closes it and gives the page back as it was.
#pragma once

#include "core/context.h"

namespace bv::viewer {

void ShowHelp(core::Context& ctx);

}  // namespace bv::viewer
