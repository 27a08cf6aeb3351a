// SPDX-License-Identifier: MIT
// One global search from the top for the word on the last line of a full book, for counting
// instructions with callgrind. With --blocks HEADER TEXT it first writes the book's two blocks,
// so that mkbook can make a viewer of them and list its plain text for comparisons.
#include <cstring>
#include <exception>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>

#include "bench/search/full_book.h"
#include "console/console.h"
#include "console/headless.h"
#include "core/context.h"
#include "search/find_text.h"

namespace {

bool WriteBlock(const char* path, const auto& block) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(block.data()),
            static_cast<std::streamsize>(block.size()));
  return static_cast<bool>(out);
}

int Run(int argc, char** argv) {
  auto book = std::make_unique<bv::testing::TestBook>();
  bv::bench::FillBook(*book);
  if (argc == 4 && std::strcmp(argv[1], "--blocks") == 0) {
    if (!WriteBlock(argv[2], book->HeaderBytes()) || !WriteBlock(argv[3], book->TextBytes())) {
      std::cerr << "search_once: cannot write the blocks\n";
      return 1;
    }
  } else if (argc != 1) {
    std::cerr << "usage: search_once [--blocks HEADER TEXT]\n";
    return 2;
  }

  bv::console::HeadlessBackend backend;
  backend.CheckRowMarks(false);  // the tests' check of the frames is no work of the viewer's
  bv::console::Console con(backend);
  bv::core::Context ctx(book->Image(), con);
  ctx.view.line_count = ctx.book.LineCount();
  auto& search = ctx.search;
  search.text = std::string(bv::bench::kLastLineWord);
  search.key = bv::console::UpperCase(search.text);
  search.range_first = 1;
  search.range_last = ctx.book.LineCount();
  search.resume_line = 1;
  bv::search::FindText(ctx, bv::search::SearchKind::kRepeat);
  const bool found = search.resume_line == ctx.book.LineCount() + 1;
  std::cout << ctx.book.LineCount() << " lines; "
            << (found ? "found on the last line" : "NOT FOUND") << "\n";
  return found ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return Run(argc, argv);
  } catch (const std::exception& e) {
    std::cerr << "search_once: " << e.what() << "\n";
    return 1;
  }
}
