// Markdown documents (CommonMark with tables, optional YAML front matter) as a book: the same
// model the .book parser gives, laid out by the same compiler.
#pragma once

#include <string>
#include <vector>

#include "tools/book_compiler.h"
#include "tools/book_model.h"

namespace bv::tools {

struct MarkdownSource {
  std::string file;  // for messages
  std::string text;  // UTF-8
};

struct MarkdownBook {
  BookModel book;
  std::vector<std::string> warnings;  // "FILE:LINE: ..."
  std::vector<std::string> errors;    // empty when the book may be made
};

// Reads the documents in order as one book. `strict` makes every character that needs a
// look-alike an error. Throws BookError on faults of the front matter.
MarkdownBook ReadMarkdown(const std::vector<MarkdownSource>& sources, bool strict);

// ReadMarkdown and the layout; throws BookError with every error, one a line.
Blocks CompileMarkdown(const std::vector<MarkdownSource>& sources, bool strict);

// Whether mkbook reads `file` as Markdown by its name.
bool IsMarkdownFile(const std::string& file);

}  // namespace bv::tools
