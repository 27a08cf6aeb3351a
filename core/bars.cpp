// SPDX-License-Identifier: MIT
#include "core/bars.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <string>

namespace bv::core {

namespace {

constexpr int kTitleWidth = 64;
constexpr std::string_view kKeysWithMenu = " <I>nfo, <M>enu ";
constexpr std::string_view kKeysWithoutMenu = "         <I>nfo ";
constexpr int kRightsWidth = 19;
constexpr int kIndicatorColumn = 4;
constexpr std::size_t kIndicatorWidth = 10;
constexpr int kSectionLeft = 23;
constexpr int kSectionRight = 64;
constexpr std::string_view kSectionMark = "\x15-";
constexpr std::string_view kQuitKey = " <Q>uit ";

std::string_view RightsPart(std::uint8_t rights) {
  switch (rights) {
    case 1:
      return "<P>rint, ";
    case 2:
      return "<T>o file,";
    case 3:
      return "<P>rint, <T>o file,";
    default:
      return "";
  }
}

std::string TitleRow(const Context& ctx) {
  std::string row(ctx.book.Title());
  row.resize(kTitleWidth, ' ');
  row += ctx.book.EntryCount() >= 1 ? kKeysWithMenu : kKeysWithoutMenu;
  return row;
}

std::string LegendRow(const Context& ctx) {
  std::string rights(RightsPart(ctx.book.OutputRights()));
  rights.resize(kRightsWidth, ' ');
  return std::string(" L: ") + std::string(10, ' ') + "\x18/\x19" + ", " +
         "PgUp/Dn,Hm,End, <F>ind, <R>epeat, " + rights + std::string(kQuitKey);
}

// Where the indicator's part that the first hidden column `hidden` (0-based) cuts in two
// begins, or `hidden` when it cuts none: its line number and its share are whole or not shown.
std::size_t CutIndicatorStart(std::size_t hidden) {
  constexpr std::size_t kLineStart = kIndicatorColumn - 1;
  constexpr std::size_t kShareStart = kLineStart + 5;
  if (hidden >= kShareStart) return kShareStart;
  return hidden > kLineStart ? kLineStart : hidden;
}

// Where the legend's key that the first hidden column `hidden` (0-based) cuts in two begins, or
// `hidden` when it cuts none: keys end at their commas, and the indicator's parts are whole.
std::size_t CutKeyStart(std::string_view legend, std::size_t hidden) {
  constexpr std::size_t kIndicatorEnd = kIndicatorColumn - 1 + kIndicatorWidth;
  constexpr std::size_t kFirstKey = 14;  // the arrows
  if (hidden < kIndicatorEnd) return CutIndicatorStart(hidden);
  if (hidden <= kFirstKey || hidden >= legend.size()) return hidden;
  const std::size_t comma = legend.find_last_of(',', hidden - 1);
  const std::size_t begin =
      comma == std::string_view::npos ? kFirstKey : std::max(comma + 1, kFirstKey);
  const std::size_t end = std::min(legend.find(',', hidden), legend.size());
  const auto blank = [](std::string_view part) { return part.find_first_not_of(' ') == part.npos; };
  const bool cut =
      !blank(legend.substr(begin, hidden - begin)) && !blank(legend.substr(hidden, end - hidden));
  return cut ? begin : hidden;
}

// A terminal narrower than the grid shows its left part; the way out stays at its right edge,
// over whatever of the legend and the indicator would stand there, and a key it cuts in two is
// not shown at all.
void KeepQuitKeyInView(Context& ctx) {
  const int columns = ctx.con.TerminalColumns();
  if (columns >= console::kColumns) return;
  const int col = std::max(1, columns - static_cast<int>(kQuitKey.size()) + 1);
  const auto hidden = static_cast<std::size_t>(col - 1);
  const std::size_t cut = CutKeyStart(LegendRow(ctx), hidden);
  if (cut < hidden) {
    ctx.con.FastWrite(static_cast<int>(cut) + 1, ctx.view.screen_rows, ctx.scheme.bar,
                      std::string(hidden - cut, ' '));
  }
  ctx.con.FastWrite(col, ctx.view.screen_rows, ctx.scheme.bar, kQuitKey);
}

// The number of the line on the last text row, and how far into the book that is. An empty
// book is shown whole: line 0, 100 per cent.
struct Position {
  int last = 0;
  int percent = 100;
};

Position PositionOf(const ViewState& view) {
  Position p;
  p.last = std::min(view.top_line + view.TextRows(), view.line_count);
  if (view.line_count > 0) {
    p.percent = static_cast<int>(std::lround(p.last * 100.0 / view.line_count));
  }
  return p;
}

// The entry that names the section the page starts in; a page before the first section
// counts as section 1.
int CurrentSection(const Context& ctx) {
  const int entries = ctx.book.EntryCount();
  for (int i = 1; i < entries; ++i) {
    if (ctx.book.SectionStart(i + 1) > ctx.view.first_line) return i;
  }
  return entries;
}

}  // namespace

void DrawBars(Context& ctx) {
  ctx.con.FastWrite(1, 1, ctx.scheme.bar, TitleRow(ctx));
  CentreText(ctx, 1, console::kColumns, ctx.view.screen_rows, ctx.scheme.bar, LegendRow(ctx));
  ShowPosition(ctx);
}

namespace {

// The line and percent indicator, "%5d%4d%%": the numbers right-aligned in five and four
// columns, wider where they are longer.
void WriteIndicator(Context& ctx) {
  const Position p = PositionOf(ctx.view);
  std::array<char, 32> text{};
  char* end = text.data();
  const auto put = [&end](int n, int width) {
    char digits[16];
    const char* last = std::to_chars(digits, digits + sizeof digits, n).ptr;
    for (int pad = width - static_cast<int>(last - digits); pad > 0; --pad) *end++ = ' ';
    end = std::copy(static_cast<const char*>(digits), last, end);
  };
  put(p.last, 5);
  put(p.percent, 4);
  *end++ = '%';
  ctx.con.FastWrite(kIndicatorColumn, ctx.view.screen_rows, ctx.scheme.bar,
                    std::string_view(text.data(), static_cast<std::size_t>(end - text.data())));
}

}  // namespace

void ShowPosition(Context& ctx) {
  if (ctx.view.typed_number.empty()) {
    WriteIndicator(ctx);
  } else {
    // The number being typed before G or % stands in the indicator's place, in the prompts'
    // colours.
    std::string typed = " " + ctx.view.typed_number;
    typed.resize(kIndicatorWidth, ' ');
    ctx.con.FastWrite(kIndicatorColumn, ctx.view.screen_rows, ctx.scheme.status, typed);
  }
  KeepQuitKeyInView(ctx);  // after the indicator: on the narrowest terminals it wins
  if (ctx.book.EntryCount() == 0) return;
  // The mark and the name written one after the other, as one text centred.
  const std::string_view name = ctx.book.Entry(CurrentSection(ctx));
  const int width = kSectionRight - kSectionLeft + 1;
  const auto length = static_cast<int>(kSectionMark.size() + name.size());
  const int col = length >= width ? kSectionLeft : kSectionLeft + (width - length) / 2;
  ctx.con.FastWrite(col, 1, ctx.scheme.bar, kSectionMark);
  ctx.con.FastWrite(col + static_cast<int>(kSectionMark.size()), 1, ctx.scheme.bar, name);
}

void CentreText(Context& ctx, int left, int right, int row, std::uint8_t attr, std::string_view s) {
  const int width = right - left + 1;
  const int length = static_cast<int>(s.size());
  const int col = length >= width ? left : left + (width - length) / 2;
  ctx.con.FastWrite(col, row, attr, s);
}

}  // namespace bv::core
