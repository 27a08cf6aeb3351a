// Taking the screen over and giving it back.
#pragma once

#include "core/context.h"

namespace bv::viewer {

void SetupScreen(Context& ctx);
void ShutDown(Context& ctx);

}  // namespace bv::viewer
