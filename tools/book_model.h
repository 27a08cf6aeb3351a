// A book as the source describes it, before it is laid out in the two blocks.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/source_text.h"

namespace bv::tools {

struct BookLine {
  int source_line = 0;
  bool is_run_line = false;
  std::string run_bytes;   // a run line as stored, packed book or not
  MarkedText text;         // an ordinary line
  std::size_t prefix = 0;  // bytes of "-C-" or the link prefix, kept raw when packing
  bool force_literal = false;
  int columns = 0;  // screen columns of the visible part, margin not included
  bool preformatted = false;  // kept as the author wrote it (code), so it may be wider
  std::string file;           // the source file, when a book is made of several
};

struct Section {
  std::string entry;  // code page 437
  int first_line = 0;
  int source_line = 0;
};

struct BookModel {
  std::string title;
  int scheme = 0;
  int margin = 5;
  int menu_style = 1;
  int output_rights = 3;
  std::vector<std::string> headings;
  std::vector<Section> sections;
  std::vector<std::string> credits;
  std::vector<BookLine> lines;
};

// Reads the source; throws BookError naming the file and line.
BookModel ParseBookSource(std::string_view source, const std::string& file_name);

}  // namespace bv::tools
