// The title row, the key legend with the position indicator, and the small writers the
// bottom-row dialogues share.
#pragma once

#include <cstdint>
#include <string_view>

#include "viewer/context.h"

namespace bv::viewer {

void DrawBars(Context& ctx);
void ShowPosition(Context& ctx);
void CentreText(Context& ctx, int left, int right, int row, std::uint8_t attr, std::string_view s);
void WriteAtCursor(Context& ctx, std::string_view s);
void UseTextColour(Context& ctx);

}  // namespace bv::viewer
