// SPDX-License-Identifier: MIT
#include "tools/stored_line.h"

#include "book/image.h"
#include "tools/packer.h"

namespace bv::tools {

std::string StoredLine(const BookLine& line, bool packed) {
  if (line.is_run_line) return line.run_bytes;
  if (!packed) return line.text.bytes;
  // A packed book reads a first byte 01h as the literal mark; a line that begins with that
  // byte gets a mark of its own in front, so that it keeps the text it has in a plain book.
  const bool leading_mark = !line.text.bytes.empty() &&
                            static_cast<std::uint8_t>(line.text.bytes[0]) == book::kLiteralMark;
  if (line.text.needs_literal || line.force_literal || leading_mark) {
    return static_cast<char>(book::kLiteralMark) + line.text.bytes;
  }
  return PackText(line.text, line.prefix);
}

void StoreLines(BookModel& book) {
  book.stored_plain.clear();
  book.stored_packed.clear();
  book.stored_plain.reserve(book.lines.size());
  book.stored_packed.reserve(book.lines.size());
  for (BookLine& l : book.lines) {
    book.stored_plain.push_back(StoredLine(l, false));
    book.stored_packed.push_back(StoredLine(l, true));
    // The stored forms are all the layout reads of the text from now on.
    l.text = MarkedText();
    l.run_bytes = std::string();
  }
}

}  // namespace bv::tools
