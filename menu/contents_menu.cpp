// SPDX-License-Identifier: MIT
#include "menu/contents_menu.h"

#include <algorithm>
#include <array>

#include "core/bars.h"
#include "core/renderer.h"
#include "menu/selection_list.h"

namespace bv::menu {
namespace {

struct SchemeColours {
  std::uint8_t normal;
  std::uint8_t highlight;
};

// By MenuStyle mod 10, 0 standing for 10.
constexpr std::array<SchemeColours, 10> kSchemes = {{
    {0x1F, 0x30},  // 1 white on blue
    {0x07, 0x30},  // 2 light grey on black
    {0x07, 0x40},  // 3 light grey on black, black on red
    {0x4F, 0x30},  // 4 white on red
    {0x2F, 0x02},  // 5 white on green, green on black
    {0x02, 0x70},  // 6 green on black, black on light grey
    {0x02, 0x20},  // 7 green on black, black on green
    {0x6F, 0xE0},  // 8 white on brown, black on yellow
    {0x9F, 0x0F},  // 9 white on light blue, white on black
    {0x9F, 0xF0},  // 10 white on light blue, black on white
}};

constexpr int kMaxStyle = 50;

}  // namespace

MenuColours ChooseMenuColours(core::Context& ctx) {
  if (!ctx.con.IsColourScreen()) return MenuColours{15, 0, 0x70};
  if (ctx.book.MenuStyle() > kMaxStyle) ctx.book.SetMenuStyle(1);
  int s = ctx.book.MenuStyle() % 10;
  if (s == 0) s = 10;
  const SchemeColours& scheme = kSchemes[static_cast<std::size_t>(s - 1)];
  return MenuColours{scheme.normal & 0x0F, scheme.normal >> 4, scheme.highlight};
}

int SectionStartLine(const core::Context& ctx, int entry) {
  const auto& book = ctx.book;
  if (entry < 1 || entry > book.SectionCount()) return 1;
  const int start = book.SectionStart(entry);
  if (start < 1) return 1;
  return std::min(start, std::max(1, book.LineCount()));
}

void ContentsMenu(core::Context& ctx) {
  ctx.con.BrightBackgrounds();
  const MenuColours colours = ChooseMenuColours(ctx);
  ctx.con.FillRect({1, 1, console::kColumns, ctx.view.screen_rows}, colours.Normal(), ' ');
  if (RunSelectionList(ctx, colours.Normal(), colours.highlight)) {
    ctx.view.SetFirstLine(SectionStartLine(ctx, ctx.view.current_entry));
  }
  core::DrawBars(ctx);
  core::DrawPage(ctx);
}

}  // namespace bv::menu
