// SPDX-License-Identifier: MIT
// Moving on to the next printed page, shared by the page end and the breaks inside a line.
#pragma once

#include "core/context.h"

namespace bv::output {

// Counts the new page, pauses when asked to, and prints its header. False when the reader
// chose not to go on.
bool StartNextPage(core::Context& ctx);

}  // namespace bv::output
