// SPDX-License-Identifier: MIT
#include "search/hit_columns.h"

#include "book/decoder.h"

namespace bv::search {
namespace {

using book::ItemKind;

// Characters an item adds to the plain text (colour switches are left out of it).
int TextLength(const book::Item& item) {
  switch (item.kind) {
    case ItemKind::kEnd:
    case ItemKind::kColourSwitch:
      return 0;
    case ItemKind::kTab:
      return 8;
    case ItemKind::kFragment:
      return static_cast<int>(item.text.size());
    case ItemKind::kHiddenMark:
    case ItemKind::kFormFeed:
    case ItemKind::kCharacter:
      return 1;
  }
  return 0;
}

class ColumnWalk {
 public:
  ColumnWalk(const core::Context& ctx, int first, int count)
      : offset_(ctx.view.column_offset), first_(first), end_(first + count) {}

  bool Done(int text_pos) const { return text_pos >= end_; }
  bool Wanted(int text_pos) const { return text_pos >= first_ && text_pos < end_; }
  // Virtual column v (columns of the line before the piece, margin included) to screen column.
  int ScreenColumn(int v) const { return v - offset_ + 1; }
  // Column 1 holds the scrolled-line marker while the page is scrolled sideways.
  int Leftmost() const { return offset_ > 0 ? 2 : 1; }
  // The renderer skips whole items that start at or before the left edge.
  bool StartsInView(int v) const { return offset_ == 0 || v > offset_; }
  void Add(int column) {
    if (column >= Leftmost() && column <= console::kColumns) columns_.push_back(column);
  }
  std::vector<int> Take() { return std::move(columns_); }

 private:
  int offset_;
  int first_;
  int end_;
  std::vector<int> columns_;
};

void WalkRunLine(const core::Context& ctx, const book::OpenedLine& opened, ColumnWalk& walk) {
  std::size_t pos = opened.pos;
  book::RunState run;
  int text_pos = 0;
  int v = 0;  // run lines start in column 1, without the margin
  // The visible tail of a run that straddles the left edge is drawn in its own character, so
  // every piece of a run shows where its column lies.
  while (!walk.Done(text_pos) && text_pos < book::kMaxLineText &&
         book::ReadRun(ctx.book, pos, opened.flags.kind, ctx.scheme.page, run)) {
    for (int k = 0; k < run.count; ++k, ++text_pos, ++v) {
      if (walk.Wanted(text_pos)) walk.Add(walk.ScreenColumn(v));
    }
  }
}

void WalkOrdinaryLine(const core::Context& ctx, int line, const book::OpenedLine& opened,
                      ColumnWalk& walk) {
  const auto& book = ctx.book;
  std::size_t pos = book.LineIndex(line) + (opened.flags.literal ? 1 : 0);
  int text_pos = 0;
  while (pos < opened.pos) {  // the hidden prefix: in the text, not on the page
    const book::Item item = book::NextItem(book, pos, opened.flags);
    if (item.kind == ItemKind::kEnd) break;
    text_pos += TextLength(item);
  }
  int v = book.LeftMargin();
  while (!walk.Done(text_pos)) {
    const book::Item item = book::NextItem(book, pos, opened.flags);
    if (item.kind == ItemKind::kEnd) break;
    const int length = TextLength(item);
    const bool in_view = walk.StartsInView(v);
    for (int k = 0; k < length; ++k) {
      if (!walk.Wanted(text_pos + k) || item.kind == ItemKind::kHiddenMark) continue;
      // A tab straddling the left edge shows its tail as blanks; any other item shows only
      // when the renderer drew it whole.
      if (item.kind == ItemKind::kTab || in_view) walk.Add(walk.ScreenColumn(v + k));
    }
    text_pos += length;
    v += item.width;
  }
}

}  // namespace

std::vector<int> ShownColumns(const core::Context& ctx, int line, int first, int count) {
  if (line < 1 || line > ctx.book.LineCount() || count <= 0) return {};
  const book::OpenedLine opened = book::OpenLine(ctx.book, line);
  // The plain text looks for a run line before the literal mark, the page after it; a line
  // where the two disagree (a literal mark before a run start) gets no marks.
  const std::uint8_t lead = book::ByteAt(ctx.book, ctx.book.LineIndex(line));
  const bool text_is_run = lead == book::kEscRunStart || lead == book::kNulRunStart;
  if (text_is_run != opened.flags.IsRunLine()) return {};

  ColumnWalk walk(ctx, first, count);
  if (opened.flags.IsRunLine()) {
    WalkRunLine(ctx, opened, walk);
  } else {
    WalkOrdinaryLine(ctx, line, opened, walk);
  }
  return walk.Take();
}

}  // namespace bv::search
