#pragma once

#include "viewer/context.h"

namespace bv::output {

// The P command.
void PrintText(viewer::Context& ctx);

}  // namespace bv::output
