// SPDX-License-Identifier: MIT
#include <string>

#include "core/bars.h"
#include "dialogue/choice.h"
#include "dialogue/prompt.h"
#include "output/send_to_file.h"
#include "search/sections.h"

namespace bv::output {

namespace {
constexpr std::string_view kRangeQuestion =
    " <W>hole manuscript, <S>ection only, or s<C>reen only ? (or Esc) S ";
}

bool ChooseOutputRange(viewer::Context& ctx) {
  auto& con = ctx.con;
  const int rows = ctx.view.screen_rows;
  con.FastWrite(1, rows, ctx.scheme.status, std::string(80, ' '));
  con.SetTextAttr(ctx.scheme.status);
  con.GotoXY(1, rows);
  OfferAnswer(ctx, kRangeQuestion);

  std::uint8_t key = ReadChoice(ctx,
                                "\r\x1b"
                                "CSW");
  if (key == console::kKeyEnter) key = 'S';
  con.HideCursor();
  if (key == 'S' && ctx.book.SectionCount() == 0) key = 'W';

  auto& range = ctx.search;
  switch (key) {
    case 'S':
      range.range_first = search::SectionFirstLine(ctx);
      range.range_last = search::SectionLastLine(ctx);
      break;
    case 'W':
      range.range_first = 1;
      range.range_last = ctx.view.line_count;
      break;
    case 'C':
      range.range_first = ctx.view.first_line;
      range.range_last = std::min(ctx.view.first_line + rows - 3, ctx.view.line_count);
      break;
    default:
      break;
  }
  viewer::UseTextColour(ctx);
  viewer::DrawBars(ctx);
  return key != console::kKeyEsc;
}

}  // namespace bv::output
