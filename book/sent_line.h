// SPDX-License-Identifier: MIT
// A line as it goes to a file, a printer or a pipe, at the columns the screen shows it.
#pragma once

#include <string>
#include <string_view>

#include "book/decoder.h"
#include "book/image.h"

namespace bv::book {

// An ordinary line's text after the margin; a run line's from the first column, where the
// screen draws it, since its runs carry their own indent (a frame made for a book with a
// margin of 5 begins with five blanks). Cut to the 255 characters of a line.
inline std::string SentLine(std::string_view margin, LineFlags flags, std::string_view text) {
  std::string out(flags.IsRunLine() ? std::string_view() : margin);
  out += text;
  if (out.size() > static_cast<std::size_t>(kMaxLineText)) out.resize(kMaxLineText);
  return out;
}

}  // namespace bv::book
