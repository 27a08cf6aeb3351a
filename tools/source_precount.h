// SPDX-License-Identifier: MIT
// What a source is checked for before it is parsed, where the parser would spend gigabytes
// on something that can never become a book. A Markdown document:
// - a table: the parser gives every row as many cells as its header has, so a header of
//   thousands of cells over thousands of rows is enormous before any layout could refuse it. A
//   row needs at least a character and a rule for each column within one stored line, so a
//   table with more header cells than that could never fit;
// - a block of lines without a blank one (a paragraph, a table, a list item) larger than a book
//   could hold ten times over: a block is never cut between two books, not even into volumes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "book/fragment_table.h"
#include "book/image.h"
#include "tools/diagnostics.h"

namespace bv::tools {

inline constexpr int kMaxTableColumns = (book::kMaxLineText - 1) / 2;
// Ten times the characters a book could hold at most (64512 bytes of six characters each).
inline constexpr std::size_t kMaxBlockBytes = std::size_t{4} << 20;
static_assert(kMaxBlockBytes > 10 * book::kTextSize * book::kMaxFragmentLength);

// The document up to the first table or block that could never fit, which is reported
// (FILE:LINE of the table's header row or the block's first line); the whole document when
// everything may fit. Tables inside fenced code blocks are none.
std::string WithoutUnfitBlocks(std::string text, const std::string& file, Diagnostics& diagnostics);

// A book source for one book (no volumes): every line that is neither a directive nor a
// comment is a line of the book, so the source up to the line past the book's 16800 is all
// that could be made; the cut is reported there.
std::string WithinOneBook(std::string text, const std::string& file, Diagnostics& diagnostics);

}  // namespace bv::tools
