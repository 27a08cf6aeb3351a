// SPDX-License-Identifier: MIT
// A book whose text block is full: prose-like lines of 40 to 75 characters, the last of which
// holds a word that occurs nowhere else.
#pragma once

#include <string>
#include <string_view>

#include "book/image.h"
#include "tests/support/test_book.h"

namespace bv::bench {

inline constexpr std::string_view kLastLineWord = "quixotically";

inline void FillBook(testing::TestBook& book) {
  static constexpr std::string_view kWords[] = {
      "the",  "viewer", "shows", "one",    "book",    "on",      "an",   "eighty", "column",
      "text", "screen", "and",   "reader", "pages",   "through", "its",  "lines",  "with",
      "keys", "search", "finds", "words",  "section", "menu",    "jump", "margin", "colour"};
  constexpr std::size_t kWordCount = std::size(kWords);
  const std::string last = "The end of the book, " + std::string(kLastLineWord) + ".";
  std::size_t used = 0;
  unsigned seed = 12345;
  for (;;) {
    std::string line;
    const std::size_t target = 40 + seed % 36;
    while (line.size() < target) {
      seed = seed * 1103515245u + 12345u;
      if (!line.empty()) line += ' ';
      line += kWords[(seed >> 16) % kWordCount];
    }
    if (used + line.size() + 1 + last.size() + 1 > book::kTextSize ||
        book.LineCount() + 1 >= book::kMaxLines) {
      break;
    }
    book.Line(line);
    used += line.size() + 1;
  }
  // Pad the last line so that the block is full to its last byte.
  const std::size_t room = book::kTextSize - used - 1;
  book.Line(std::string(room - last.size(), ' ') + last);
}

}  // namespace bv::bench
