// SPDX-License-Identifier: MIT
#pragma once

#include "core/context.h"

namespace bv::output {

// Whole book, section or screen: sets the shared range; false when Esc cancelled the question.
[[nodiscard]] bool ChooseOutputRange(viewer::Context& ctx);
// The T command.
void SendToFile(viewer::Context& ctx);

}  // namespace bv::output
