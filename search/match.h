// SPDX-License-Identifier: MIT
// Finding the search key in a line's text with the case of the letters a to z ignored.
#pragma once

#include <cstddef>
#include <string_view>

namespace bv::search {

// The first position at which `key` (already in capitals) stands in `text` once the letters
// a to z of the text are taken as capitals; npos when it stands nowhere or the key is empty.
// The text is not copied: candidates for the first character are found with memchr, so a line
// costs little more than one pass over its bytes.
std::size_t FindIgnoringCase(std::string_view text, std::string_view key);

}  // namespace bv::search
