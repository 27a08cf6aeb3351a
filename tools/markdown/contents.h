// SPDX-License-Identifier: MIT
// Which headings start sections, and how a heading fits a contents entry or the title.
#pragma once

#include <string>
#include <vector>

namespace bv::tools::markdown {

inline constexpr int kNoSections = 0;

// Headings of the returned level or higher (a smaller number) start sections: the highest
// level that gives two or more entries, or kNoSections. `levels` holds the level (1 to 6) of
// each heading, in order. The caller keeps the first entries a book can hold.
int SectionLevel(const std::vector<int>& levels);

// `text` (code page 437) cut to `max` characters at a blank, with "..." to say so.
std::string Shortened(const std::string& text, std::size_t max);

}  // namespace bv::tools::markdown
