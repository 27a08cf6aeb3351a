#pragma once

#include "core/context.h"

namespace bv::viewer {

void ShowInfo(Context& ctx);

}  // namespace bv::viewer
