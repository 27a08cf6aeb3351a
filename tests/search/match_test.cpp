// SPDX-License-Identifier: MIT
#include "search/match.h"

#include <gtest/gtest.h>

#include <string>

#include "console/console.h"

namespace bv::search {
namespace {

// What the search means: the key's first place in the text in capitals.
std::size_t Reference(std::string_view text, std::string_view key) {
  // find would report an empty key at position 0, but an empty key is never found in a search.
  if (key.empty()) return std::string_view::npos;
  return console::UpperCase(text).find(key);
}

TEST(FindIgnoringCase, AgreesWithSearchingTheTextInCapitals) {
  // The keys are already in capitals, as the function expects. Cases such as "aaab" with "AAB"
  // need a fresh try one character on after a partial match: the place is 1, although the first
  // two letters fit at 0.
  const struct {
    std::string text, key;
  } cases[] = {
      {"Chapter one", "CHAP"},
      {"chapter", "CHAPTER"},
      {"aaab", "AAB"},
      {"AaAaB", "AAB"},
      {"xAbab", "AB"},
      {"bAbAb", "ABA"},
      {"abc", "ABCD"},
      {"", "A"},
      {"text", ""},
      {"end at the END", "END"},
      {"1+1=2", "+1="},
      {"[X:a]b", "[X"},
      {"\x84"
       "bc \x8e"
       "BC",
       "\x8e"
       "BC"},
      {"\x84"
       "bc",
       "\x8e"
       "BC"},
      {"q", "Q"},
      {"no hit here", "ZEBRA"},
      {"zzzzzzzz", "ZZZ"},
      {"tail a", "A"},
  };
  for (const auto& c : cases) {
    // A miss is compared as well, since both sides then give npos.
    EXPECT_EQ(FindIgnoringCase(c.text, c.key), Reference(c.text, c.key))
        << '"' << c.text << "\" / \"" << c.key << '"';
  }
}

}  // namespace
}  // namespace bv::search
