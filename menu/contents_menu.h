#pragma once

#include "viewer/context.h"

namespace bv::menu {

// The full-screen contents menu; moves the page to the chosen section.
void ContentsMenu(viewer::Context& ctx);

}  // namespace bv::menu
