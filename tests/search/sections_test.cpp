// SPDX-License-Identifier: MIT
#include "search/sections.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/support/test_book.h"
#include "tests/viewer/headless_viewer.h"

namespace bv::search {
namespace {

// Checks how a book is divided into sections and how long a link line's hidden prefix is. Each
// section case builds a book of 120 lines, enters the starts in the order given and moves the
// page, then compares the first and last line of the section around it. The prefix cases need no
// book and pass the text straight to the function.
struct SectionCase {
  std::vector<int> starts;
  int first_line;
  int expected_first;
  int expected_last;
};

class SectionTest : public ::testing::TestWithParam<SectionCase> {};

TEST_P(SectionTest, CurrentSectionHoldsTheFirstLineOfThePage) {
  const SectionCase& c = GetParam();
  testing::TestBook book;
  book.NumberedLines(120);
  for (const int start : c.starts) book.SectionStart(start);
  testing::HeadlessViewer v(book);
  v.ctx.view.SetFirstLine(c.first_line);
  EXPECT_EQ(SectionFirstLine(v.ctx), c.expected_first);
  EXPECT_EQ(SectionLastLine(v.ctx), c.expected_last);
}

INSTANTIATE_TEST_SUITE_P(Sections, SectionTest,
                         ::testing::Values(
                             // No sections: the whole book.
                             SectionCase{{}, 50, 1, 120},
                             // Before the first section's start: the first section.
                             SectionCase{{10, 50, 90}, 1, 10, 49}, SectionCase{{10}, 3, 10, 120},
                             SectionCase{{10, 50, 90}, 10, 10, 49},
                             SectionCase{{10, 50, 90}, 49, 10, 49},
                             SectionCase{{10, 50, 90}, 50, 50, 89},
                             SectionCase{{10, 50, 90}, 120, 90, 120},
                             // Malformed tables stay inside the book: a start past the end, a start
                             // of 0, starts out of order (an empty range).
                             SectionCase{{10, 500}, 100, 10, 120}, SectionCase{{300}, 1, 120, 120},
                             SectionCase{{0, 50}, 1, 1, 49}, SectionCase{{50, 10}, 20, 50, 9}));

// Only "[X" with a capital X opens a prefix. The search for "]" begins at the fourth character, so
// "[X]ab]cd" gives 6, not 3. With no bracket from there on the result is the length plus one, 6
// for "[Xabc", so it can lie past the end of the text.
TEST(LinkPrefixLength, CountsUpToTheClosingBracketFromTheFourthCharacter) {
  const struct {
    const char* text;
    int expected;
  } cases[] = {
      {"", 0},    {"Run it", 0},   {"X:prog]Run", 0}, {"[X:prog]Run it", 8},
      {"[X]", 4}, {"[X]ab]cd", 6}, {"[Xabc", 6},      {"[x:prog]", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(LinkPrefixLength(c.text), c.expected) << c.text;
}

}  // namespace
}  // namespace bv::search
