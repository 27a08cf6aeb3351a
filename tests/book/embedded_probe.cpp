// SPDX-License-Identifier: MIT
// A stand-in viewer for the tests: it carries the default book through bv_data, as bookview
// does, and prints the title and lines of the book it carries at run time. A copy patched by
// mkbook must print the new book.
#include <algorithm>
#include <iostream>

#include "book/image.h"
#include "data/embedded_book.h"
#include "tools/line_listing.h"

int main() {
  bv::book::HeaderBlock header;
  std::ranges::copy(bv::data::EmbeddedHeader(), header.begin());
  const bv::book::BookImage book(header, bv::data::EmbeddedText());
  bv::tools::WriteEscaped(std::cout, book.Title());
  std::cout << "\n";
  bv::tools::ListLines(std::cout, book);
  return 0;
}
