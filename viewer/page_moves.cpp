// SPDX-License-Identifier: MIT
#include "viewer/page_moves.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "core/bars.h"
#include "core/renderer.h"
#include "core/schemes.h"

namespace bv::viewer {

namespace {

// Sideways limits: single steps go up to 186, steps of eight up to 193.
constexpr int kLastStepFrom = 185;
constexpr int kWideStep = 8;

void ScrollSideways(core::Context& ctx, int offset) {
  ctx.view.column_offset = offset;
  core::DrawPage(ctx);
}

}  // namespace

void LinesForward(core::Context& ctx, int lines) {
  for (int i = 0; i < lines; ++i) core::LineDown(ctx);
}

void LinesBack(core::Context& ctx, int lines) {
  for (int i = 0; i < lines; ++i) core::LineUp(ctx);
}

void MoveTo(core::Context& ctx, int first_line) {
  // The shift is the distance from the old first line, so it is taken before SetFirstLine
  // overwrites that: from 21 to 41 it is 20.
  core::ShiftPage(ctx, first_line - ctx.view.first_line);
  ctx.view.SetFirstLine(first_line);
  core::DrawPage(ctx);
}

void PageForward(core::Context& ctx) {
  const core::ViewState& v = ctx.view;
  if (v.first_line + v.PageStep() < v.line_count) MoveTo(ctx, v.first_line + v.PageStep());
}

void PageBack(core::Context& ctx) {
  const core::ViewState& v = ctx.view;
  if (v.top_line <= 0) return;
  MoveTo(ctx, v.first_line <= v.PageStep() ? 1 : v.first_line - v.PageStep());
}

void FirstPage(core::Context& ctx) {
  MoveTo(ctx, 1);
}

// The first line of the page that ends with the book's last line.
int LastPageStart(const core::ViewState& v) {
  return std::max(1, v.line_count - std::max(1, v.TextRows()) + 1);
}

void LastPage(core::Context& ctx) {
  const core::ViewState& v = ctx.view;
  if (std::max(1, v.TextRows()) < v.line_count) MoveTo(ctx, LastPageStart(v));
}

void GoToLine(core::Context& ctx, int line) {
  const int first = std::clamp(line, 1, LastPageStart(ctx.view));
  if (first != ctx.view.first_line) MoveTo(ctx, first);
}

void GoToPerCent(core::Context& ctx, int per_cent) {
  // Half of 101 lines is 50.5, rounded to 51; 0 per cent gives 0, which GoToLine raises to 1.
  const long share = std::lround(std::min(per_cent, 100) * ctx.view.line_count / 100.0);
  GoToLine(ctx, static_cast<int>(share));
}

void ColumnLeft(core::Context& ctx) {
  if (ctx.view.column_offset > 0) ScrollSideways(ctx, ctx.view.column_offset - 1);
}

void ColumnsRight(core::Context& ctx, int columns) {
  // The offset is tested before the step: from 185, one column reaches 186 and eight reach 193;
  // from 186 on, neither moves.
  if (ctx.view.column_offset <= kLastStepFrom) {
    ScrollSideways(ctx, ctx.view.column_offset + columns);
  }
}

void EightColumnsLeft(core::Context& ctx) {
  const int offset = ctx.view.column_offset;
  ScrollSideways(ctx, offset < kWideStep ? 0 : offset - kWideStep);
}

void NextScheme(core::Context& ctx) {
  if (!ctx.con.IsColourScreen()) return;
  const int scheme = ctx.book.ColourScheme();
  // After the last scheme comes 0 again.
  ctx.book.SetColourScheme(static_cast<std::uint8_t>(scheme >= core::kLastScheme ? 0 : scheme + 1));
  core::ApplyScheme(ctx, ctx.book.ColourScheme());
  core::SetStatusAttr(ctx);
  core::DrawBars(ctx);
  core::DrawPage(ctx);
}

}  // namespace bv::viewer
