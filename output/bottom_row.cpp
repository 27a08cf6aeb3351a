/*
 * Shows a question with the cursor set back two columns for the answer, then blocks until an
 * accepted key arrives.
 */
#include "output/bottom_row.h"

#include "viewer/bars.h"

namespace bv::output {

void OfferAnswer(viewer::Context& ctx, std::string_view question) {
  viewer::WriteAtCursor(ctx, question);
  ctx.con.GotoXY(ctx.con.WhereX() - 2, ctx.con.WhereY());
  ctx.con.ShowCursor();
}

std::uint8_t ReadChoice(viewer::Context& ctx, std::string_view accepted) {
  while (true) {
    const std::uint8_t key = console::UpperCase(ctx.con.GetKey());
    // The key is already in upper case, so `accepted` must list capitals.
    if (!ctx.con.ExtendedKey() && accepted.find(static_cast<char>(key)) != std::string_view::npos)
      return key;
  }
}

}  // namespace bv::output
