#pragma once

#include "viewer/context.h"

namespace bv::viewer {

void ShowInfo(Context& ctx);

}  // namespace bv::viewer
