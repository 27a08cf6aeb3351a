// SPDX-License-Identifier: MIT
// A book as its sources describe it, before it is laid out in the two blocks. A model may
// break the capacities of the image (more lines or sections than a book holds): the layout
// reports that, and a model too large for one book can still be cut into volumes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tools/diagnostics.h"
#include "tools/source_text.h"

namespace bv::tools {

struct BookLine {
  int file = 0;  // index into BookModel::files
  int source_line = 0;
  bool is_run_line = false;
  std::string run_bytes;   // a run line as stored, packed book or not
  MarkedText text;         // an ordinary line
  std::size_t prefix = 0;  // bytes of "-C-" or the link prefix, kept raw when packing
  bool force_literal = false;
  int columns = 0;  // screen columns of the visible part, margin not included
  // Code and tables: the reader scrolls sideways to them, so a wide one earns no warning.
  bool may_be_wide = false;
};

struct Section {
  std::string entry;  // code page 437
  int first_line = 0;
  int file = 0;
  int source_line = 0;
};

struct BookModel {
  std::vector<std::string> files;  // the source files, for messages
  std::string title;
  int title_file = 0;
  int title_line = 0;
  int scheme = 0;
  int margin = 5;
  int menu_style = 1;
  int output_rights = 3;
  std::vector<std::string> headings;
  std::vector<Section> sections;
  std::vector<std::string> credits;
  std::vector<BookLine> lines;
  // Empty, or each line as a plain and as a packed book store it, worked out once (StoreLines):
  // volumes need them to cut a book, and the layout of each volume again.
  std::vector<std::string> stored_plain, stored_packed;

  const std::string& FileName(int file) const;
};

// The settings a book carries besides its title and text (scheme, margin, menu style, output
// rights, menu headings, credits), as another model has them.
inline void CopySettings(const BookModel& from, BookModel& to) {
  to.scheme = from.scheme;
  to.margin = from.margin;
  to.menu_style = from.menu_style;
  to.output_rights = from.output_rights;
  to.headings = from.headings;
  to.credits = from.credits;
}

// Reads a book source, reporting every fault into `diagnostics` with the file and line.
BookModel ParseBookSource(std::string_view source, const std::string& file_name,
                          Diagnostics& diagnostics);

// One book from several sources in order: their lines and sections one after another. The
// title and the other settings are the first source's; a later source that sets its own gets
// a warning, since they would be lost without a word.
BookModel JoinModels(std::vector<BookModel> parts, Diagnostics& diagnostics);

}  // namespace bv::tools
