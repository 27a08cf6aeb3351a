// SPDX-License-Identifier: MIT
#include "output/output_range.h"

#include <algorithm>
#include <string>

#include "dialogue/choice.h"
#include "search/sections.h"

namespace bv::output {

namespace {
constexpr std::string_view kRangeQuestion =
    " <W>hole manuscript, <S>ection only, or s<C>reen only ? (or Esc)";
}

std::optional<LineRange> ChooseOutputRange(core::Context& ctx) {
  auto& con = ctx.con;
  const int rows = ctx.view.screen_rows;
  con.FastWrite(1, rows, ctx.scheme.status, std::string(80, ' '));
  std::uint8_t key = dialogue::AskChoice(ctx, kRangeQuestion,
                                         "\x1b"
                                         "CSW",
                                         'S');
  // A book without sections has no current section to give, so S, also the default key, takes the
  // whole book.
  if (key == 'S' && ctx.book.SectionCount() == 0) key = 'W';

  std::optional<LineRange> range;
  switch (key) {
    case 'S':
      range = LineRange{search::SectionFirstLine(ctx), search::SectionLastLine(ctx)};
      break;
    case 'W':
      range = LineRange{1, ctx.view.line_count};
      break;
    case 'C':
      range = LineRange{ctx.view.first_line,
                        std::min(ctx.view.first_line + rows - 3, ctx.view.line_count)};
      break;
    // Esc lands here and leaves the range empty.
    default:
      break;
  }
  return range;
}

}  // namespace bv::output
