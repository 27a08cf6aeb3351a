// SPDX-License-Identifier: MIT
// The book as plain text, for a standard output that is not a terminal (a pipe or a file):
// every line in reading order behind the margin, the screen-only lines left out, the colour
// switches dropped, the characters of code page 437 in UTF-8, no blanks at the end of a line
// and one LF after it.
#pragma once

#include <string>

#include "book/image.h"

namespace bv::program {

std::string PlainText(const book::BookImage& book);

}  // namespace bv::program
