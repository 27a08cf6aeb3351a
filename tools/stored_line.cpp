// SPDX-License-Identifier: MIT
#include "tools/stored_line.h"

#include "book/image.h"
#include "tools/packer.h"

namespace bv::tools {

std::string StoredLine(const BookLine& line, bool packed) {
  if (line.stored) return packed ? line.stored_packed : line.stored_plain;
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

void StoreLine(BookLine& line) {
  line.stored_plain = StoredLine(line, false);
  line.stored_packed = StoredLine(line, true);
  line.stored = true;
}

}  // namespace bv::tools
