// SPDX-License-Identifier: MIT
// Where the page shows the characters of a line's plain text.
#pragma once

#include <vector>

#include "core/context.h"

namespace bv::search {

// The screen columns (1 to 80) at which the page, as drawn now (margin, sideways offset, hidden
// prefixes, zero-width marks, run lines), shows the plain-text characters first to
// first + count - 1 (0-based) of `line`. Characters the page does not show get no column:
// those of a hidden prefix, "~", characters scrolled off to the left or past column 80.
std::vector<int> ShownColumns(const core::Context& ctx, int line, int first, int count);

}  // namespace bv::search
