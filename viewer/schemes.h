#pragma once

#include <cstdint>

#include "viewer/context.h"

namespace bv::viewer {

inline constexpr int kSchemeCount = 19;

void ApplyScheme(Context& ctx, int scheme);
// The start-up choice; returns false when the command-line number was refused (the message
// has then been written and the program is to end with exit code 0).
bool ChooseScheme(Context& ctx);
void SetStatusAttr(Context& ctx);

}  // namespace bv::viewer
