// SPDX-License-Identifier: MIT
#include "search/match.h"

#include <algorithm>
#include <cstdint>

#include "console/console.h"

namespace bv::search {
namespace {

// Merges two ascending streams of candidates, the capital and the small form of the key's first
// character, and compares the rest of the key at each, so the first full match is the leftmost.
constexpr auto npos = std::string_view::npos;

// The caller has already matched key[0] and ensures that at + key.size() stays within the text.
bool RestMatches(std::string_view text, std::size_t at, std::string_view key) {
  for (std::size_t i = 1; i < key.size(); ++i) {
    if (console::UpperCase(static_cast<std::uint8_t>(text[at + i])) !=
        static_cast<std::uint8_t>(key[i])) {
      return false;
    }
  }
  return true;
}

}  // namespace

std::size_t FindIgnoringCase(std::string_view text, std::string_view key) {
  if (key.empty() || key.size() > text.size()) return npos;
  const char upper = key[0];
  const bool letter = upper >= 'A' && upper <= 'Z';
  const char lower = static_cast<char>(upper + ('a' - 'A'));
  // The size test above keeps this from wrapping: 10 bytes of text and a 3-byte key give 7.
  const std::size_t last_start = text.size() - key.size();
  // The next place of the capital and of the small form of the first character.
  std::size_t next_upper = text.find(upper);
  std::size_t next_lower = letter ? text.find(lower) : npos;
  for (;;) {
    const std::size_t at = std::min(next_upper, next_lower);
    if (at == npos || at > last_start) return npos;
    if (RestMatches(text, at, key)) return at;
    // Only the stream that gave this candidate advances; the other's position still lies ahead.
    if (at == next_upper) {
      next_upper = text.find(upper, at + 1);
    } else {
      next_lower = text.find(lower, at + 1);
    }
  }
}

}  // namespace bv::search
