// SPDX-License-Identifier: MIT
#include "program/plain_text.h"

#include <algorithm>
#include <cstdint>

#include "base/cp437.h"
#include "base/utf8.h"
#include "book/decoder.h"
#include "console/cell.h"

namespace bv::program {

namespace {

// A form feed shows as a blank and the hidden page mark as nothing, as on the screen.
void AppendCharacter(std::string& out, std::uint8_t c) {
  if (c == book::kHiddenMarkByte) return;
  if (c == book::kFormFeedByte) c = ' ';
  base::AppendUtf8(out, base::Cp437ToUnicode(c));
}

}  // namespace

std::string PlainText(const book::BookImage& book) {
  const std::string margin(std::min<std::size_t>(book.LeftMargin(), console::kColumns), ' ');
  std::string out;
  std::string text;
  for (int line = 1; line <= book.LineCount(); ++line) {
    const book::LineFlags flags = book::LineText(book, line, false, text);
    if (!flags.IsRunLine() && text.starts_with(book::kScreenOnlyMark)) continue;
    // The margin goes before run lines as well, and the line is cut as a text file's is; the
    // blanks at its end are of no use in a pipe or a file.
    const std::size_t line_start = out.size();
    for (char c : (margin + text).substr(0, book::kMaxLineText)) {
      AppendCharacter(out, static_cast<std::uint8_t>(c));
    }
    const std::size_t last = out.find_last_not_of(' ');
    out.resize(last == std::string::npos || last < line_start ? line_start : last + 1);
    out += '\n';
  }
  return out;
}

}  // namespace bv::program
