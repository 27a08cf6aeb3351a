// SPDX-License-Identifier: MIT
// The steps of start-up that other parts of the viewer also need.
#pragma once

#include "core/context.h"

namespace bv::viewer {

// Trims the trailing blanks of every contents entry and pads them all to the widest, so that
// every section name covers the one shown before it (in memory only).
void PadEntries(core::Context& ctx);

}  // namespace bv::viewer
