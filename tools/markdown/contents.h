// SPDX-License-Identifier: MIT
// Which headings start sections, and how a heading fits a contents entry or the title.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "tools/header_fit.h"

namespace bv::tools::markdown {

inline constexpr int kNoSections = 0;

// The top-level headings of one document, in order.
struct Outline {
  std::vector<int> levels;           // 1 to 6
  std::vector<std::string> entries;  // each heading's contents entry
  std::vector<std::size_t> starts;   // each heading's first byte in the document
  std::size_t size = 0;              // bytes of the whole document
};

// The index of the document's title heading: its one level-1 heading, which names the document
// and so starts no section; -1 when it has none or several.
int TitleHeading(const Outline& outline);

// For each document, the heading level at and above which its headings (all but its title)
// start sections, or kNoSections. `forced` (1 to 6, 0 for none) is the author's choice for
// every document. Otherwise each document takes the deepest level that gives it between 4 and
// `room` sections of which two in three names differ, else the deepest that gives it fewer such
// sections, else the highest that gives any;
// while the documents together pass `room`, the one with the most sections goes a level up.
// With `largest` (source bytes, 0 for no limit) only levels whose every section is at most
// that large are taken, where a level gives that.
std::vector<int> SectionLevels(const std::vector<Outline>& documents, int forced, std::size_t room,
                               std::size_t largest = 0);

using bv::tools::Shortened;

}  // namespace bv::tools::markdown
