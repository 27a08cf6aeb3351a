// SPDX-License-Identifier: MIT
// The first line of a stretch of the book whose plain text holds the search key.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "book/image.h"

namespace bv::search {

struct LineHit {
  int line = 0;
  std::size_t pos = 0;  // 0-based, in the line's plain text
  friend bool operator==(const LineHit&, const LineHit&) = default;
};

// The first of lines first..last whose plain text (LineText) holds `key` (in capitals) with the
// case of the letters a to z ignored, and the first place it stands there; as FindIgnoringCase
// over the decoded text of each line finds it. `text` is room for a decoded line.
//
// The lines of an unpacked book that lie one after the other in the text block are not decoded
// one by one: candidates for the key's first character are found over all of them with memchr,
// and only a line with a candidate that may match, or a run line, is decoded.
std::optional<LineHit> FindInLines(const book::BookImage& book, int first, int last,
                                   std::string_view key, std::string& text);

}  // namespace bv::search
