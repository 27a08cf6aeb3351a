// SPDX-License-Identifier: MIT
// Compiles a book (docs/book-format.md) into the two blocks of a book image.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "book/image.h"
#include "tools/diagnostics.h"

namespace bv::tools {

struct BookModel;

struct Blocks {
  book::HeaderBlock header{};
  book::TextBlock text{};
  // Faults the book may keep, such as a line wider than the screen ("file:line: ...").
  std::vector<std::string> warnings;
  // How much of the image the book takes, for the author.
  std::size_t line_count = 0;
  std::size_t section_count = 0;
  std::size_t text_bytes = 0;
  bool packed = false;
};

// Lays `book` out in the blocks: every line stored plain and packed, the smaller text block
// wins. Reports every capacity of the image that the book breaks, and every fault it may
// keep, into `diagnostics`; the blocks mean something only when no error was reported.
Blocks CompileModel(const BookModel& book, Diagnostics& diagnostics);

// Parses and lays out one source. Throws BookError holding every error, one a line, each
// naming `file_name` and the source line.
Blocks CompileBook(std::string_view source, const std::string& file_name);

// "OUT: 1,929 lines, 11 sections, 41,233 of 64,512 text bytes (64 %), packed"
std::string SummaryLine(const std::string& out, const Blocks& blocks);

}  // namespace bv::tools
