// SPDX-License-Identifier: MIT
// The F command (and R, its repeat): find a text in the book or in the current section, turn
// the page to the line with the hit and mark the hit's characters.
#pragma once

#include "core/context.h"

namespace bv::search {

enum class SearchKind { kSearch, kRepeat };

// The F command; as kRepeat, the repeat, which asks nothing and goes on from the line after the
// last hit with the text and range of the last F.
void FindText(core::Context& ctx, SearchKind kind);

// The failure message of a search, centred on the bottom row in yellow on black.
void ReportNotFound(core::Context& ctx, SearchKind kind);

}  // namespace bv::search
