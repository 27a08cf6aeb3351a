// SPDX-License-Identifier: MIT
#include "tools/line_listing.h"

#include <string>

#include "book/decoder.h"

namespace bv::tools {

// Prints a book as printable ASCII, one output line per book line: ListLines fetches each line's
// text and WriteEscaped spells out the bytes that would not show.
void WriteEscaped(std::ostream& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  for (const char c : text) {
    const auto b = static_cast<unsigned char>(c);
    // Escaping the backslash itself, as \x5c, keeps a literal "\x41" in a book apart from an
    // escape.
    if (b < 0x20 || b >= 0x7F || c == '\\') {
      const char escaped[] = {'\\', 'x', kHex[b >> 4], kHex[b & 15]};
      out.write(escaped, sizeof escaped);
    } else {
      out.put(c);
    }
  }
}

void ListLines(std::ostream& out, const book::BookImage& book) {
  std::string text;
  for (int i = 1; i <= book.LineCount(); ++i) {
    book::LineText(book, i, true, text);
    WriteEscaped(out, text);
    out.put('\n');
  }
}

}  // namespace bv::tools
