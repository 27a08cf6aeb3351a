// SPDX-License-Identifier: MIT
#include "core/renderer.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "book/decoder.h"
#include "book/plain_run.h"
#include "core/row_builder.h"

namespace bv::core {

namespace {

constexpr std::uint8_t kRightMarker = 0xAF;  // »: the line goes on past column 80
constexpr std::uint8_t kLeftMarker = 0xAE;   // «: the page is scrolled sideways
constexpr int kLastColumn = RowBuilder::kColumns;
constexpr int kTabWidth = 8;

// The state of one line being drawn: the cells of its row, the column the next item goes to
// and the attribute that colour switches have set.
struct LineDraw {
  explicit LineDraw(RowBuilder& cells) : row(cells) {}
  RowBuilder& row;
  int col = 1;
  std::uint8_t attr = 0;
  bool cut = false;
  book::RunState run;
};

std::uint8_t SwitchedAttr(const SchemeState& scheme, std::uint8_t control) {
  switch (control) {
    case book::kEmphasis1On:
      return scheme.emphasis1;
    case book::kEmphasis2On:
      return scheme.emphasis2;
    case book::kEmphasis3On:
      return scheme.emphasis3;
    default:
      return scheme.page;
  }
}

// Moves pos past the items that lie left of the visible part; v counts the columns of the
// whole line before pos. Colour switches passed here do not apply.
void SkipLeftEdge(const Context& ctx, const book::OpenedLine& line, std::size_t& pos, int& v,
                  book::RunState& run) {
  const int offset = ctx.view.column_offset;
  while (book::ByteAt(ctx.book, pos) != book::kCR && v <= offset) {
    if (line.flags.IsRunLine()) {
      if (!book::ReadRun(ctx.book, pos, line.flags.kind, ctx.scheme.page, run)) return;
      v += run.count;
    } else {
      v += book::NextItem(ctx.book, pos, line.flags).width;
    }
  }
}

void DrawRuns(const Context& ctx, const book::OpenedLine& line, std::size_t pos, LineDraw& d) {
  while (book::ByteAt(ctx.book, pos) != book::kCR) {
    if (!book::ReadRun(ctx.book, pos, line.flags.kind, ctx.scheme.page, d.run)) return;
    if (d.col > kLastColumn) continue;  // read and dropped
    const int width = std::min<int>(d.run.count, kLastColumn + 1 - d.col);
    d.row.Fill(d.col, width, d.run.ch, d.run.attr);
    d.col += width;
  }
}

// Puts the printable bytes from pos on the row in one piece. Returns false when they run past
// column 80, which cuts the line there.
bool DrawPlainStretch(const Context& ctx, std::size_t& pos, LineDraw& d) {
  const auto text = ctx.book.Text();
  if (pos >= text.size()) return true;
  const auto room = static_cast<std::size_t>(std::max(0, kLastColumn + 1 - d.col));
  // One byte past the room is enough to tell whether the line goes on beyond the row.
  const std::size_t plain =
      book::PlainRunLength(text.subspan(pos, std::min(text.size() - pos, room + 1)));
  const std::size_t shown = std::min(plain, room);
  d.row.Write(d.col, std::string_view(reinterpret_cast<const char*>(text.data() + pos), shown),
              d.attr);
  d.col += static_cast<int>(shown);
  pos += shown;
  return plain <= room;
}

void DrawItems(const Context& ctx, const book::OpenedLine& line, std::size_t pos, LineDraw& d) {
  for (;;) {
    if (!DrawPlainStretch(ctx, pos, d)) {
      d.cut = true;
      return;
    }
    const book::Item item = book::NextItem(ctx.book, pos, line.flags);
    switch (item.kind) {
      case book::ItemKind::kEnd:
        return;
      case book::ItemKind::kColourSwitch:
        d.attr = SwitchedAttr(ctx.scheme, item.byte);
        break;
      case book::ItemKind::kTab:
        if (d.col <= kLastColumn) {
          d.row.Fill(d.col, std::min(kTabWidth, kLastColumn + 1 - d.col), ' ', d.attr);
        }
        d.col += kTabWidth;
        break;
      case book::ItemKind::kHiddenMark:
        break;
      case book::ItemKind::kFragment:
        if (d.col + item.width - 1 > kLastColumn) {
          d.cut = true;
          return;
        }
        d.row.Write(d.col, item.text, d.attr);
        d.col += item.width;
        break;
      case book::ItemKind::kFormFeed:
      case book::ItemKind::kCharacter:
        if (d.col > kLastColumn) {
          d.cut = true;
          return;
        }
        d.row.Put(d.col, item.kind == book::ItemKind::kFormFeed ? ' ' : item.byte, d.attr);
        d.col += 1;
        break;
    }
  }
}

// The line drawn in `cells`, which a page's lines share, then written to the row.
void DrawLineWith(Context& ctx, int line, int row, RowBuilder& cells) {
  const std::uint8_t page = ctx.scheme.page;
  LineDraw d(cells);
  d.attr = page;
  d.run.attr = page;
  d.run.ch = ' ';
  if (line < 1 || line > ctx.view.line_count) {
    d.row.Fill(1, kLastColumn, ' ', page);
    d.row.Flush(ctx.con, row);
    return;
  }

  const book::OpenedLine opened = book::OpenLine(ctx.book, line);
  const bool run_line = opened.flags.IsRunLine();
  const int margin = run_line ? 0 : ctx.book.LeftMargin();
  std::size_t pos = opened.pos;
  bool visible = true;
  if (ctx.view.column_offset > 0) {
    int v = margin;
    SkipLeftEdge(ctx, opened, pos, v, d.run);
    visible = v > ctx.view.column_offset;
    d.col = visible ? v - ctx.view.column_offset + 1 : 1;
    // The visible end of an item that straddles the left edge: the run's own cells on a run
    // line, blanks on an ordinary one (the margin, a tab or a fragment cut in two).
    if (visible) d.row.Fill(1, d.col - 1, d.run.ch, d.run.attr);
  } else {
    d.col = margin + 1;
    d.row.Fill(1, margin, ' ', page);
  }

  if (visible) {
    if (run_line) {
      DrawRuns(ctx, opened, pos, d);
    } else {
      DrawItems(ctx, opened, pos, d);
    }
  }

  // Every column up to 80 is written; the blanks and the markers take the colour the line
  // ended in.
  d.col = std::min(d.col, kLastColumn + 1);
  d.row.Fill(d.col, kLastColumn + 1 - d.col, ' ', d.attr);
  if (d.cut) d.row.Put(kLastColumn, kRightMarker, d.attr);
  if (ctx.view.column_offset > 0) d.row.Put(1, kLeftMarker, d.attr);
  d.row.Flush(ctx.con, row);
}

}  // namespace

void DrawLine(Context& ctx, int line, int row) {
  RowBuilder cells;
  DrawLineWith(ctx, line, row, cells);
}

void DrawPage(Context& ctx) {
  RowBuilder cells;
  for (int k = 1; k <= ctx.view.TextRows(); ++k) {
    DrawLineWith(ctx, ctx.view.top_line + k, k + 1, cells);
  }
}

void ShiftText(Context& ctx, ShiftDirection direction) {
  const int rows = ctx.view.screen_rows;
  if (ctx.view.TextRows() < 1) return;
  ctx.con.SetTextAttr(ctx.scheme.page);
  // The text rows move as whole rows (a line inserted or deleted at the top of a window over
  // them would do the same), and the cursor ends at the top left as that window's end leaves it.
  ctx.con.ScrollRows(2, rows - 1, direction == ShiftDirection::kDown ? 1 : -1);
  ctx.con.SetWindow(1, 1, kLastColumn, rows);
}

void ShiftPage(Context& ctx, int lines) {
  if (lines == 0 || std::abs(lines) >= ctx.view.TextRows()) return;
  ctx.con.ScrollRows(2, ctx.view.screen_rows - 1, -lines);
}

void LineUp(Context& ctx) {
  if (ctx.view.top_line <= 0 || ctx.view.TextRows() < 1) return;
  ShiftText(ctx, ShiftDirection::kDown);
  ctx.view.SetFirstLine(ctx.view.first_line - 1);
  DrawLine(ctx, ctx.view.top_line + 1, 2);
}

void LineDown(Context& ctx) {
  const int text_rows = ctx.view.TextRows();
  if (text_rows < 1 || ctx.view.top_line + text_rows >= ctx.view.line_count) return;
  ShiftText(ctx, ShiftDirection::kUp);
  ctx.view.SetFirstLine(ctx.view.first_line + 1);
  DrawLine(ctx, ctx.view.top_line + text_rows, text_rows + 1);
}

}  // namespace bv::core
