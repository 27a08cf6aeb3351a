#pragma once

#include "viewer/context.h"

namespace bv::search {

// The F command; with ctx.search.repeat set by the caller, the repeat.
void FindText(viewer::Context& ctx);

}  // namespace bv::search
