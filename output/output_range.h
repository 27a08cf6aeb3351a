// SPDX-License-Identifier: MIT
// The range question that T and P ask first: the whole book, the current section or the lines
// on the screen.
#pragma once

#include <optional>

#include "core/context.h"

namespace bv::output {

// Book lines first to last; empty when first > last.
struct LineRange {
  int first = 1;
  int last = 0;
  friend bool operator==(const LineRange&, const LineRange&) = default;
};

// The range the reader chose; nothing when Esc cancelled the question. The range is the
// command's own: the search keeps the range of its last F.
[[nodiscard]] std::optional<LineRange> ChooseOutputRange(core::Context& ctx);

}  // namespace bv::output
