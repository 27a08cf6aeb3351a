// SPDX-License-Identifier: MIT
#include "search/sections.h"

#include <algorithm>

namespace bv::search {
namespace {

// Finds the section around the page's first line by walking the section starts, numbered from 1,
// and clamps the result into the book; separately measures a line's link prefix.
int LineCount(const core::Context& ctx) {
  return ctx.book.LineCount();
}

int RawSectionFirstLine(const core::Context& ctx) {
  const auto& book = ctx.book;
  const int n = book.SectionCount();
  const int first = ctx.view.first_line;
  if (n == 0) return 1;
  if (first < book.SectionStart(1)) return book.SectionStart(1);
  for (int i = 1; i <= n - 1; ++i) {
    if (book.SectionStart(i) <= first && first < book.SectionStart(i + 1)) {
      return book.SectionStart(i);
    }
  }
  return book.SectionStart(n);
}

int RawSectionLastLine(const core::Context& ctx) {
  const auto& book = ctx.book;
  const int n = book.SectionCount();
  const int first = ctx.view.first_line;
  if (n == 0) return LineCount(ctx);
  // With starts 10 and 30 and the page at 5, this gives 29.
  if (first < book.SectionStart(1)) return n > 1 ? book.SectionStart(2) - 1 : LineCount(ctx);
  for (int i = 1; i <= n - 1; ++i) {
    if (book.SectionStart(i + 1) > first) return book.SectionStart(i + 1) - 1;
  }
  return LineCount(ctx);
}

}  // namespace

int SectionFirstLine(const core::Context& ctx) {
  // An empty book would put clamp's upper bound below its lower one, which is undefined, hence the
  // max.
  return std::clamp(RawSectionFirstLine(ctx), 1, std::max(1, LineCount(ctx)));
}

int SectionLastLine(const core::Context& ctx) {
  return std::clamp(RawSectionLastLine(ctx), 0, LineCount(ctx));
}

int LinkPrefixLength(std::string_view text) {
  if (!text.starts_with("[X")) return 0;
  // The search skips index 2: "[X12]go" gives 5, but "[X]ab" finds no bracket and gives 6.
  const auto close = text.find(']', 3);
  if (close == std::string_view::npos) return static_cast<int>(text.size()) + 1;
  return static_cast<int>(close) + 1;
}

}  // namespace bv::search
