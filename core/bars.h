// SPDX-License-Identifier: MIT
// The title row and the key legend with the position indicator.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/context.h"

namespace bv::core {

void DrawBars(Context& ctx);
void ShowPosition(Context& ctx);
void CentreText(Context& ctx, int left, int right, int row, std::uint8_t attr, std::string_view s);

}  // namespace bv::core
