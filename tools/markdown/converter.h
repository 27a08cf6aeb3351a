// SPDX-License-Identifier: MIT
// One Markdown document's tree as book lines and sections.
#pragma once

#include <cmark-gfm.h>

#include <cstddef>
#include <string>

#include "book/image.h"
#include "tools/book_model.h"
#include "tools/markdown/contents.h"
#include "tools/markdown/inline_text.h"

namespace bv::tools::markdown {

// What the documents of one book share while each becomes its own model.
struct Shared {
  int margin = 5;
  std::size_t section_cap = static_cast<std::size_t>(book::kMaxEntries);  // per book
  int sections = 0;
  std::size_t documents = 1;
  bool warned_sections = false;
  bool tilde_warned = false;
  bool has_text = false;  // a document before gave lines, so the next starts after a blank
};

// How one document becomes sections: the level at and above which its headings start them,
// its title heading (which starts none) and the name of the section its opening text gets.
struct DocumentPlan {
  int section_level = kNoSections;
  int title = -1;  // index among the top-level headings
  std::string intro;
};

// Converts the document whose tree is `root` into `book`'s lines and sections.
void ConvertDocument(cmark_node* root, BookModel& book, TextContext& text, Shared& shared,
                     const DocumentPlan& plan);

// Text for the header (an entry, the title), whose look-alikes the heading's line has counted
// already; the header keeps a tilde, which the viewer shows there.
std::string HeaderText(const std::string& utf8, const std::string& file);

}  // namespace bv::tools::markdown
