// SPDX-License-Identifier: MIT
// The current section (the one that holds the page's first line) and the hidden link prefix of
// a line text.
#pragma once

#include <string_view>

#include "core/context.h"

namespace bv::search {

// First and last line of the section that holds the page's first line. A page before the first
// section's start counts as the first section; a book without sections is one section. The
// results stay inside 1..LineCount (first) and 0..LineCount (last) even when the section table
// is out of order or points past the end, so a scan over them never leaves the book; such a
// table can give an empty range (first > last).
int SectionFirstLine(const core::Context& ctx);
int SectionLastLine(const core::Context& ctx);
// Leading characters of a line text that the page hides as a program link prefix: 0 unless the
// text begins with "[X"; then up to and with the first "]" from the fourth character on, or the
// whole text and one more when there is none.
int LinkPrefixLength(std::string_view text);

}  // namespace bv::search
