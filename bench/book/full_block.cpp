// SPDX-License-Identifier: MIT
#include "bench/book/full_block.h"

#include <algorithm>
#include <string>
#include <vector>

#include "tools/packer.h"
#include "tools/run_line.h"
#include "tools/source_text.h"

namespace bv::bench {
namespace {

// Fills a text block by cycling through a few prepared lines: packed prose, one line that starts
// with 01h, and two run lines. Each copy gets its start offset in the header's line index and a CR
// at its end. Filling stops at the first line that would not fit whole, or at the line limit.
constexpr const char* kProse[] = {
    "The reader starts the program and reads the book on an 80-column text screen,",
    "in colour or on a monochrome screen. \\1Page and scroll\\0 through the book, also",
    "sideways, and cycle through the colour schemes; open the contents menu and jump",
    "\\tto a section of the book, search the whole book or the current section, and",
    "repeat the search. Send the whole book, the current section or the screen's",
    "lines to a text file, or print them on a laser or a dot-matrix printer, when the",
    "book allows it. -C-Start another program that a line of the book links to, and",
    "come back to the text afterwards. \\3Show an info window\\0 with the credit lines.",
    "",
};

// Stores the low byte first: 1234h becomes 34h, 12h. Only 16 bits are kept, enough for offsets
// below 64512 and for the line count.
void PutWord(book::HeaderBlock& h, std::size_t at, std::size_t v) {
  h[at] = static_cast<std::uint8_t>(v & 0xFF);
  h[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

}  // namespace

void FillBook(FullBook& book) {
  std::vector<std::string> kinds;
  for (const char* line : kProse) {
    kinds.push_back(tools::PackText(tools::ConvertText(line, tools::TextContext::kLine), 0));
  }
  // The literal is split after \x01 because a hex escape takes every hex digit that follows, and
  // "caf" would be read as part of it.
  kinds.push_back(
      "\x01"
      "caf\x82 na\x8Bve r\x82sum\x82");
  kinds.push_back(tools::EncodeRunLine({{' ', 5}, {0xC4, 70}}, std::nullopt));
  kinds.push_back(tools::EncodeRunLine({{' ', 9}, {0xB3, 1}, {'x', 10}, {0xB3, 13}}, 0x1B));

  book.header.fill(0x49);
  book.text.fill(0x20);
  std::size_t used = 0;
  int lines = 0;
  for (std::size_t k = 0;; ++k) {
    const std::string& line = kinds[k % kinds.size()];
    // The extra 1 is the CR, so even an empty line takes a byte and the loop must end.
    if (used + line.size() + 1 > book::kTextSize || lines == book::kMaxLines) break;
    ++lines;
    PutWord(book.header, book::offset::kLineCount + 2 * static_cast<std::size_t>(lines), used);
    std::copy(line.begin(), line.end(), book.text.begin() + static_cast<std::ptrdiff_t>(used));
    used += line.size();
    book.text[used++] = book::kCR;
  }
  PutWord(book.header, book::offset::kLineCount, static_cast<std::size_t>(lines));
  book.header[book::offset::kPacked] = 1;
}

}  // namespace bv::bench
