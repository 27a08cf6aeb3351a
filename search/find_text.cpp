// SPDX-License-Identifier: MIT
#include "search/find_text.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <string>
#include <string_view>

#include "book/decoder.h"
#include "console/layer.h"
#include "core/bars.h"
#include "core/renderer.h"
#include "dialogue/line_dialogues.h"
#include "dialogue/prompt.h"
#include "search/find_in_lines.h"
#include "search/hit_columns.h"
#include "search/sections.h"

namespace bv::search {
namespace {

using namespace std::chrono_literals;

constexpr int kProgressEvery = 80;  // lines between key checks and progress updates
constexpr int kHitRow = 12;         // screen row that a hit is brought to
constexpr auto kFailurePause = 1500ms;

enum class Outcome { kHit, kNoHit, kCancelled };

// " <G>lobal or <L>ocal search? " with the choice so far offered under the cursor.
void OfferGlobalOrLocal(core::Context& ctx) {
  auto& con = ctx.con;
  con.SetTextAttr(ctx.scheme.status);
  con.GotoXY(1, ctx.view.screen_rows);
  dialogue::WriteAtCursor(
      ctx, std::string(" <G>lobal or <L>ocal search? ") + (ctx.search.global ? "G " : "L "));
  con.GotoXY(con.WhereX() - 2, con.WhereY());
  con.ShowCursor();
}

// G or L sets the choice, Enter keeps it; false when Esc cancels the search.
bool AskGlobalOrLocal(core::Context& ctx) {
  auto& search = ctx.search;
  OfferGlobalOrLocal(ctx);
  const console::Layer shown(ctx.con, [&ctx] { OfferGlobalOrLocal(ctx); });
  for (;;) {
    const console::Key key = console::UpperCase(ctx.con.GetKey());
    if (key.extended) continue;
    if (key.code == console::kKeyEsc) return false;
    if (key.code == console::kKeyEnter) return true;
    if (key.code == 'G' || key.code == 'L') {
      search.global = key.code == 'G';
      return true;
    }
  }
}

// Asks for the text and the range. Returns false when the command ends here: Esc at the text
// keeps the old text; Esc at the global or local question keeps the new text and the range, so
// that Enter or R then searches with them.
bool Ask(core::Context& ctx) {
  auto& search = ctx.search;
  auto& con = ctx.con;
  const dialogue::LineAnswer answer = dialogue::AskLine(ctx, "Text to find: ", search.text);
  search.text = answer.text;
  ctx.view.enter_repeats = answer.accepted;
  if (!answer.accepted) {
    core::DrawBars(ctx);
    return false;
  }
  search.key = console::UpperCase(search.text);

  const bool chosen = AskGlobalOrLocal(ctx);
  con.HideCursor();
  dialogue::UseTextColour(ctx);
  core::DrawBars(ctx);

  // Worked out even after Esc, so that Enter or R then searches this range.
  if (search.global) {
    search.range_first = 1;
    search.range_last = ctx.book.LineCount();
  } else {
    search.range_first = SectionFirstLine(ctx);
    search.range_last = SectionLastLine(ctx);
  }
  if (!chosen) {
    core::DrawBars(ctx);
    return false;
  }
  return true;
}

// The share of the range scanned so far, as it stands between the brackets.
std::string Progress(const core::SearchState& s) {
  const double share = 100.0 * (s.search_line - s.range_first) /
                       static_cast<double>(s.range_last - s.range_first + 1);
  // "%3ld%%": the share right-aligned in three columns.
  char digits[24];
  const char* end = std::to_chars(digits, digits + sizeof digits, std::lround(share)).ptr;
  std::string text(static_cast<std::size_t>(std::max(0L, 3 - (end - digits))), ' ');
  text.append(digits, static_cast<std::size_t>(end - digits));
  text += '%';
  return text;
}

// " Searching (    ) " on the bottom row, with the progress once there is some.
void ShowSearching(core::Context& ctx, std::string_view progress) {
  const int row = ctx.view.screen_rows;
  ctx.con.FastWrite(1, row, ctx.scheme.status, " Searching (    ) ");
  ctx.con.FastWrite(13, row, ctx.scheme.status, progress);
}

// True when a plain Esc is waiting; any other waiting key is dropped.
bool EscPressed(core::Context& ctx) {
  auto& con = ctx.con;
  return con.KeyPressed() && con.GetKey() == console::Plain(console::kKeyEsc);
}

// Scans from search_line to range_last; on a hit, `hit_pos` is its 0-based place in the line.
// The lines between two progress stops are looked through at once.
Outcome Scan(core::Context& ctx, std::string::size_type& hit_pos) {
  auto& s = ctx.search;
  std::string progress;
  ShowSearching(ctx, progress);
  const console::Layer shown(ctx.con, [&] { ShowSearching(ctx, progress); });
  std::string text;
  text.reserve(book::kMaxLineText);
  const std::string_view key = s.key;
  while (s.search_line <= s.range_last) {
    if (s.search_line % kProgressEvery == 0) {
      if (EscPressed(ctx)) return Outcome::kCancelled;
      progress = Progress(s);
      ctx.con.FastWrite(13, ctx.view.screen_rows, ctx.scheme.status, progress);
      ctx.con.Present(false);
    }
    const int stop =
        std::min(s.range_last, (s.search_line / kProgressEvery + 1) * kProgressEvery - 1);
    if (const auto hit = FindInLines(ctx.book, s.search_line, stop, key, text)) {
      s.search_line = hit->line + 1;
      hit_pos = hit->pos;
      return Outcome::kHit;
    }
    s.search_line = stop + 1;
  }
  return Outcome::kNoHit;
}

void ShowHit(core::Context& ctx, std::string::size_type hit_pos) {
  auto& s = ctx.search;
  const int hit_line = s.search_line - 1;
  s.resume_line = hit_line + 1;
  // On a screen too short for row 12 the hit goes to the last text row.
  const int hit_row = std::max(2, std::min(kHitRow, ctx.view.screen_rows - 1));
  const int lines_above = hit_row - 2;
  ctx.view.SetFirstLine(hit_line > lines_above ? hit_line - lines_above : 1);
  core::DrawPage(ctx);
  const int mark_row = hit_line - ctx.view.first_line + 2;
  for (const int column :
       ShownColumns(ctx, hit_line, static_cast<int>(hit_pos), static_cast<int>(s.text.size()))) {
    const char shown = static_cast<char>(ctx.con.ReadScreenChar(column, mark_row));
    ctx.con.FastWrite(column, mark_row, ctx.view.found_attr, std::string_view(&shown, 1));
  }
}

}  // namespace

void ReportNotFound(core::Context& ctx, SearchKind kind) {
  const bool global = ctx.search.global;
  const char* message =
      kind == SearchKind::kSearch
          ? (global ? "- Global search unsuccessful -" : "- Local search unsuccessful -")
          : (global ? "- Repeat (global) search unsuccessful -"
                    : "- Repeat (local) search unsuccessful -");
  ctx.con.WriteCentred(1, console::kColumns, ctx.view.screen_rows,
                       {console::Colour::kYellow, console::Colour::kBlack}, message);
}

void FindText(core::Context& ctx, SearchKind kind) {
  auto& s = ctx.search;
  const bool repeat = kind == SearchKind::kRepeat;
  if (!repeat && !Ask(ctx)) return;

  // A repeat after a search elsewhere still starts inside the range (and never before line 1).
  s.search_line = repeat ? std::max(s.resume_line, s.range_first) : s.range_first;
  s.search_line = std::max(s.search_line, 1);
  std::string::size_type hit_pos = 0;
  switch (Scan(ctx, hit_pos)) {
    case Outcome::kCancelled:
      core::DrawBars(ctx);
      core::DrawPage(ctx);
      return;
    case Outcome::kNoHit: {
      const auto show = [&ctx, kind] {
        dialogue::ClearBottomRow(ctx);
        ReportNotFound(ctx, kind);
      };
      show();
      // A key cuts the message short and then does what it does; a resize meanwhile draws it
      // again on the new bottom row.
      const console::Layer message(ctx.con, show);
      ctx.con.DelayUntilKey(kFailurePause);
      break;
    }
    case Outcome::kHit:
      ShowHit(ctx, hit_pos);
      break;
  }
  core::DrawBars(ctx);
}

}  // namespace bv::search
