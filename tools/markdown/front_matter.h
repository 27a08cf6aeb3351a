// SPDX-License-Identifier: MIT
// A Markdown document's front matter: a leading block between "---" lines, read as YAML, that
// sets what the directives of a .book source set.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tools/book_model.h"
#include "tools/diagnostics.h"
#include "tools/transliterate.h"

namespace bv::tools::markdown {

struct SplitDocument {
  std::string yaml;  // empty when there is no front matter
  // The document with the front matter's lines left empty, so that lines keep their numbers.
  std::string body;
};

SplitDocument SplitFrontMatter(std::string_view document);

// What the front matter set; `title_set` tells an empty title from none.
struct FrontMatter {
  BookModel settings;  // title, scheme, margin, menu style, headings, credits, output rights
  bool title_set = false;
  int section_level = 0;  // `sections:`, 1 to 6; 0 when not given
  std::string intro;      // `intro:`, UTF-8: the name of the section before the first heading
};

// Reads the YAML with the same limits and messages as the directives ("FILE:LINE: title is
// longer than 30 characters"), reporting every fault into `diagnostics`.
FrontMatter ReadFrontMatter(const std::string& yaml, const std::string& file,
                            Transliterator& transliterator, Diagnostics& diagnostics);

}  // namespace bv::tools::markdown
