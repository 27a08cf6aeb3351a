// SPDX-License-Identifier: MIT
#include "launch/program_link.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/test_book.h"

namespace bv::launch {
namespace {

struct ParseCase {
  std::string text;
  std::string name;
  std::string arguments;
  bool no_pause;
  bool no_swap;
};

class ParseProgramLinkTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseProgramLinkTest, TakesTheLinkApart) {
  const ParseCase& c = GetParam();
  const ProgramLinkParts parts = ParseProgramLink(c.text);
  EXPECT_EQ(parts.name, c.name);
  EXPECT_EQ(parts.arguments, c.arguments);
  EXPECT_EQ(parts.no_pause, c.no_pause);
  EXPECT_EQ(parts.no_swap, c.no_swap);
}

INSTANTIATE_TEST_SUITE_P(
    Links, ParseProgramLinkTest,
    ::testing::Values(
        ParseCase{"[X:prog]", "PROG", "", false, false},
        ParseCase{"[X -S -P:tools\\view.exe  a.txt /b]", "TOOLS\\VIEW.EXE", "a.txt /b", true, true},
        ParseCase{"[X-Q:prog]", "PROG", "", false, false},
        ParseCase{"[X:prog  ]", "PROG", "", false, false},
        ParseCase{"[X:prog a b ]", "PROG", "a b ", false, false},
        ParseCase{"[X: prog x]", "", "prog x", false, false},
        ParseCase{"[X-S-P:p]Label", "P", "", true, true},
        ParseCase{"[X-p:p] label", "P", "", true, false},
        // Only two slots: the third option is part of the skipped head.
        ParseCase{"[X -q -q -S:p]", "P", "", false, false},
        // The character right after the colon always belongs to the program text.
        ParseCase{"[X:]]", "]", "", false, false}, ParseCase{"[X:]ab]", "]AB", "", false, false},
        // The arguments keep their case; the name is upper-cased a..z only.
        ParseCase{"[X:dir\\r\xe4un Arg]", "DIR\\R\xe4UN", "Arg", false, false},
        // No colon: no program. No closing bracket: the text runs to the end.
        ParseCase{"[X prog]", "", "", false, false}, ParseCase{"[X", "", "", false, false},
        ParseCase{"[X-", "", "", false, false}, ParseCase{"[X:", "", "", false, false},
        ParseCase{"[X:prog a", "PROG", "a", false, false},
        ParseCase{"[X:prog]a] b", "PROG", "", false, false}));

TEST(ParseProgramLink, ReadsAtMost255Characters) {
  const std::string name(300, 'a');
  const ProgramLinkParts parts = ParseProgramLink("[X:" + name + "]");
  EXPECT_EQ(parts.name, std::string(252, 'A'));
  EXPECT_TRUE(parts.arguments.empty());
}

TEST(IsProgramLink, NeedsTheExactPrefixOnAnOrdinaryLine) {
  testing::TestBook tb;
  tb.Line("[X:prog]Run it")     // 1: a link
      .Line(" [X:prog]Run it")  // 2: blank first
      .Line("[x:prog]Run it")   // 3: lower-case x
      .Line("\x1b[X:prog]")     // 4: run lines are never links
      .Line(std::string("\0[X:prog]", 9))
      .Line("[X");  // 6: the prefix alone still counts
  const book::BookImage book = tb.Image();
  const bool expected[] = {true, false, false, false, false, true, false, false};
  for (int line = 1; line <= 8; ++line)
    EXPECT_EQ(IsProgramLink(book, line), expected[line - 1]) << "line " << line;
}

}  // namespace
}  // namespace bv::launch
