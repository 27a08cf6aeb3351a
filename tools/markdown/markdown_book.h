// SPDX-License-Identifier: MIT
// Markdown documents (CommonMark with tables, optional YAML front matter) as a book: the same
// model the .book parser gives, laid out by the same compiler.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "tools/book_compiler.h"
#include "tools/book_model.h"
#include "tools/command_line.h"
#include "tools/diagnostics.h"

namespace bv::tools::markdown {

struct MarkdownSource {
  std::string file;  // for messages
  std::string text;  // UTF-8
};

struct MarkdownOptions {
  bool strict = false;  // every character that needs a look-alike is an error
  bool force = false;   // a book even of a document whose letters mostly have no form
  // Without front matter, the first level-1 heading names the book; not so when a .book
  // source before the documents gives the book its settings.
  bool title_from_heading = true;
  bool volumes = false;   // sections are shared out among volumes of 56 each
  int section_level = 0;  // headings of this level (1 to 6) and above start sections; 0: chosen
  LinkStyle links = LinkStyle::kRefs;
  std::string made_on;  // the date the credits give when the front matter gives none
};

// Reads Markdown documents one at a time, in the order of mkbook's sources, so that their
// messages come in that order among those of the other sources; the documents still share one
// heading level for their sections, the first one's front matter and the book's title.
class MarkdownReader {
 public:
  MarkdownReader(const std::vector<MarkdownSource>& sources, const MarkdownOptions& options);
  ~MarkdownReader();
  MarkdownReader(const MarkdownReader&) = delete;
  MarkdownReader& operator=(const MarkdownReader&) = delete;

  // Document `i` of the sources; they are read in order, 0 first. After lines of another
  // source, the document starts with a blank line, as it would after another document.
  void Read(std::size_t i, Diagnostics& diagnostics, bool after_other_lines = false);
  // The documents' models, one each, for JoinModels; a book of documents without any text
  // is an error.
  std::vector<BookModel> Finish(Diagnostics& diagnostics);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// Reads the documents in order, one model each, for JoinModels: their sections come from the
// one heading level that suits them all, and the first document's front matter (or first
// level-1 heading) sets the first model's settings. Every fault goes into `diagnostics`.
std::vector<BookModel> ReadMarkdown(const std::vector<MarkdownSource>& sources,
                                    const MarkdownOptions& options, Diagnostics& diagnostics);

// The documents as one book.
BookModel ReadMarkdownBook(const std::vector<MarkdownSource>& sources,
                           const MarkdownOptions& options, Diagnostics& diagnostics);

// ReadMarkdownBook and the layout; throws BookError with every error, one a line, and gives
// the warnings in the blocks.
Blocks CompileMarkdown(const std::vector<MarkdownSource>& sources, bool strict);
Blocks CompileMarkdown(const std::vector<MarkdownSource>& sources, const MarkdownOptions& options);

// Whether mkbook reads `file` as Markdown by its name.
bool IsMarkdownFile(const std::string& file);

}  // namespace bv::tools::markdown
