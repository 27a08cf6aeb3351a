// SPDX-License-Identifier: MIT
// The plain text of every line of a book, one output line each, for checking a book by eye
// or by script.
#pragma once

#include <ostream>
#include <string_view>

#include "book/image.h"

namespace bv::tools {

// A line's text with every byte below 20h, every byte from 7Fh and the backslash written as
// \xNN (two lowercase hex digits).
void WriteEscaped(std::ostream& out, std::string_view text);

// LineText of lines 1 to LineCount, colour switches kept, each ended by "\n".
void ListLines(std::ostream& out, const book::BookImage& book);

}  // namespace bv::tools
