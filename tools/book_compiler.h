// Compiles a book source (docs/book-format.md) into the two blocks of a book image.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "book/image.h"

namespace bv::tools {

struct Blocks {
  book::HeaderBlock header{};
  book::TextBlock text{};
  // Faults the book may keep, such as a line wider than the screen ("file:line: ...").
  std::vector<std::string> warnings;
};

// Throws BookError naming `file_name` and the source line on any fault of the source or any
// capacity of the image it breaks.
Blocks CompileBook(std::string_view source, const std::string& file_name);

struct BookModel;
// Lays out a book that some reader has already built; `file_name` names the lines that carry
// no file of their own.
Blocks CompileModel(const BookModel& book, const std::string& file_name);

}  // namespace bv::tools
