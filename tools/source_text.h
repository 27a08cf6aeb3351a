// SPDX-License-Identifier: MIT
// Turns the text of a book source line (UTF-8 with inline marks) into stored bytes.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace bv::tools {

// Stored bytes of one piece of text, with what the packer and the line checks need to know
// about each byte.
struct MarkedText {
  std::string bytes;
  // Per byte: a character of the text that a fragment may stand for (not a mark, not a raw
  // byte from \xHH).
  std::vector<bool> packable;
  // A character in 7Fh..FEh, which keeps its meaning only on a literal line of a packed book.
  bool needs_literal = false;

  void Append(std::uint8_t byte, bool is_char);
};

enum class TextContext {
  kLine,   // a book line: every inline mark is allowed
  kPlain,  // header strings and frame text: characters, \\, \@ and \xHH only
};

// Converts `text`. Throws TextFault with a message (no file or line) on a
// character without a code page 437 form, a character that would act as a control byte, or
// a bad mark.
MarkedText ConvertText(std::string_view text, TextContext context);

// What ConvertText throws: the fault, and where in the text it begins, so that a message can name
// the column of a source line the text is part of.
struct TextFault : std::invalid_argument {
  TextFault(const std::string& message, const char* where)
      : std::invalid_argument(message), at(where) {}
  const char* at;
};

// The code page 437 byte of a Unicode character, or -1 when it has none.
int Cp437FromUnicode(char32_t c);

}  // namespace bv::tools
