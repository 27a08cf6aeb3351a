// SPDX-License-Identifier: MIT
#include "tools/source_precount.h"

#include <algorithm>
#include <cstddef>

namespace bv::tools {
namespace {

// Scans a source text line by line and truncates it at the first thing too large for a book,
// reporting an error at that point. WithoutUnfitBlocks relies on Trimmed to spot blank lines, on
// Fence to follow code blocks and on DelimiterCells to measure a table from its second line.
// WithinOneBook only counts lines. The returned text carries no sign of a cut, so a caller has to
// look at the diagnostics.
std::string_view Trimmed(std::string_view line) {
  const std::size_t first = line.find_first_not_of(" \t>");
  if (first == std::string_view::npos) return {};
  const std::size_t last = line.find_last_not_of(" \t\r");
  return line.substr(first, last - first + 1);
}

// The cells of a table's delimiter row ("| --- | :-: |"), or 0 when the line is none.
int DelimiterCells(std::string_view line) {
  line = Trimmed(line);
  // Both characters are required, so a plain "---" rule gives 0. The test also ensures that the
  // line is not empty when front() is called.
  if (line.find('|') == std::string_view::npos || line.find('-') == std::string_view::npos)
    return 0;
  // The outer pipes are a frame, not separators: "| --- | :-: |" keeps one inner pipe and so
  // counts 2 cells.
  if (line.front() == '|') line.remove_prefix(1);
  if (!line.empty() && line.back() == '|') line.remove_suffix(1);
  int cells = 1;
  bool dash = false;
  for (const char c : line) {
    if (c == '|') {
      if (!dash) return 0;
      ++cells;
      dash = false;
    } else if (c == '-') {
      dash = true;
    } else if (c != ':' && c != ' ' && c != '\t') {
      return 0;
    }
  }
  // No pipe follows the last cell, so its dash is checked here.
  return dash ? cells : 0;
}

// A fence opens or closes a code block: three or more backticks or tildes.
std::string_view Fence(std::string_view line) {
  const std::size_t first = line.find_first_not_of(' ');
  if (first == std::string_view::npos || first > 3) return {};
  line.remove_prefix(first);
  if (line.empty() || (line.front() != '`' && line.front() != '~')) return {};
  // The search gives npos when the whole line is fence characters; min turns that into the line's
  // length.
  const std::size_t run = std::min(line.find_first_not_of(line.front()), line.size());
  return run >= 3 ? line.substr(0, run) : std::string_view{};
}

}  // namespace

std::string WithoutUnfitBlocks(std::string text, const std::string& file,
                               Diagnostics& diagnostics) {
  // A view into text, valid because text stays unchanged until a cut, after which the function
  // returns at once.
  std::string_view fence;                    // the open code block's fence, if any
  std::size_t previous = std::string::npos;  // where the line before began, when not blank
  std::size_t block = std::string::npos;     // where the block of lines began
  int line_number = 0;
  int block_line = 0;
  const auto cut = [&](std::size_t at, int line, const std::string& message) {
    diagnostics.Error(file, line, message);
    text.resize(at);
    return text;
  };
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = std::min(text.find('\n', at), text.size());
    const std::string_view line(text.data() + at, end - at);
    ++line_number;
    const bool blank = Trimmed(line).empty();
    if (blank) {
      block = std::string::npos;
    } else if (block == std::string::npos) {
      block = at;
      block_line = line_number;
    }
    // Measured as each line is reached, inside code blocks too. A block of exactly the limit
    // passes; a larger one is dropped from its first line.
    if (block != std::string::npos && end - block > kMaxBlockBytes) {
      return cut(block, block_line,
                 "a block of more than " + std::to_string(kMaxBlockBytes >> 20) +
                     " MB without a blank line can never fit a book");
    }
    const std::string_view f = Fence(line);
    if (!fence.empty()) {
      // Only the same character in a run at least as long closes the block: "```" ends neither
      // "````" nor "~~~". The size test also keeps front() off an empty view.
      if (f.size() >= fence.size() && f.front() == fence.front()) fence = {};
    } else if (!f.empty()) {
      fence = f;
    } else if (const int cells = DelimiterCells(line);
               cells > kMaxTableColumns && previous != std::string::npos) {
      return cut(previous, line_number - 1,
                 "a table of " + std::to_string(cells) +
                     " columns can never fit a book line (at most " +
                     std::to_string(kMaxTableColumns) + ")");
    }
    previous = blank ? std::string::npos : at;
    at = end + 1;
  }
  return text;
}

std::string WithinOneBook(std::string text, const std::string& file, Diagnostics& diagnostics) {
  int line_number = 0;
  int book_lines = 0;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = std::min(text.find('\n', at), text.size());
    ++line_number;
    // A blank line counts, since its first character is the newline; only a leading '@' exempts a
    // line.
    if (text[at] != '@' && ++book_lines > book::kMaxLines) {
      diagnostics.Error(file, line_number,
                        "the book has more than " + std::to_string(book::kMaxLines) +
                            " lines from here on (--volumes makes several books)");
      text.resize(at);
      return text;
    }
    at = end + 1;
  }
  return text;
}

}  // namespace bv::tools
