// SPDX-License-Identifier: MIT
// What mkbook tells an author about a source: every error of one run, how far a book too
// large goes past the image, and the faults a book may keep.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tools/book_compiler.h"
#include "tools/book_error.h"
#include "tools/book_model.h"
#include "tools/diagnostics.h"

namespace bv::tools {
namespace {

std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

std::string Errors(const std::string& source) {
  try {
    CompileBook(source, "t.book");
  } catch (const BookError& e) {
    return e.what();
  }
  return "";
}

TEST(Diagnostics, EveryErrorOfTheSourceInOneRun) {
  EXPECT_EQ(Errors("@title ok\n@scheme 99\nfine\nbad \\q\n@colour\n@frame\nx\n"),
            "t.book:2: scheme must be a number from 0 to 18, not \"99\"\n"
            "t.book:4:5: unknown mark \\q\n"
            "t.book:5: unknown directive @colour (write \\@ for a line that starts with @)\n"
            "t.book:6: @frame without @end");
}

// A fault in a line's text names the column (bytes, from 1) where it begins, in book lines,
// header strings and frames alike.
TEST(Diagnostics, AFaultInTheTextNamesItsColumn) {
  const struct {
    const char* source;
    const char* error;
  } cases[] = {
      {"ab \xff cd\n", "t.book:1:4: invalid UTF-8"},
      {"@title Heart \xe2\x99\xa5\nx\n", "t.book:1:14: character U+2665 is a control byte"},
      {"x\nok \\x4\n", "t.book:2:4: \\x needs two hex digits"},
      {"@frame\n  caf\xc3\xa9 \xe2\x82\xac\n@end\n",
       "t.book:2:9: character U+20AC has no code page 437 form"},
  };
  for (const auto& c : cases) EXPECT_EQ(Errors(c.source), c.error) << c.source;
}

TEST(Diagnostics, StopsListingAtTheCapAndCountsTheRest) {
  const std::string errors = Errors(Repeat("\\q\n", 60));
  EXPECT_TRUE(errors.starts_with("t.book:1:1: unknown mark \\q\nt.book:2:1: ")) << errors;
  EXPECT_TRUE(errors.ends_with("t.book:50:1: unknown mark \\q\ntoo many errors (60 in all)"))
      << errors;
}

TEST(Diagnostics, TextNamesWhatItKnows) {
  EXPECT_EQ((Diagnostic{"a.md", 3, 7, "m"}).Text(), "a.md:3:7: m");
  EXPECT_EQ((Diagnostic{"a.md", 3, 0, "m"}).Text(), "a.md:3: m");
  EXPECT_EQ((Diagnostic{"a.md", 0, 0, "m"}).Text(), "a.md: m");
  EXPECT_EQ((Diagnostic{"", 0, 0, "a.md: cannot open"}).Text(), "a.md: cannot open");
}

// Warnings as compilers write them, after the program's name; past 10 of one kind (the same
// message but for its numbers, characters and quoted words) one line counts the rest.
TEST(Diagnostics, PrintsInGnuStyleAndCountsWarningsOfOneKindPastTen) {
  Diagnostics d;
  for (int line = 1; line <= 13; ++line) {
    d.Warning({"k.md", line, 4, "character U+AC0" + std::to_string(line % 10) + " has no form"});
  }
  d.Warning({"k.md", 2, 0, "line is 90 columns wide"});
  d.Warning({"", 0, 0, "no place"});
  d.Error({"k.md", 7, 0, "bad"});
  std::ostringstream out;
  d.Print(out, "mkbook: ");
  std::string expected;
  for (int line = 1; line <= 10; ++line) {
    expected += "mkbook: k.md:" + std::to_string(line) + ":4: warning: character U+AC0" +
                std::to_string(line % 10) + " has no form\n";
  }
  expected +=
      "mkbook: k.md:2: warning: line is 90 columns wide\n"
      "mkbook: warning: no place\n"
      "mkbook: k.md: warning: 3 more warnings like the one of line 1: character U+AC01 has no "
      "form\n"
      "mkbook: k.md:7: bad\n";
  EXPECT_EQ(out.str(), expected);
  EXPECT_EQ(KindOf("a \"x\" of 12 at U+00E9"), KindOf("a \"yy\" of 3 at U+20AC"));
  EXPECT_NE(KindOf("line is 90 columns wide"), KindOf("line is 90 rows high"));
}

TEST(Diagnostics, ReportsAWarningOnce) {
  Diagnostics d;
  d.Warning("a", 1, "w");
  d.Warning("a", 1, "w");
  d.Warning("a", 2, "w");
  EXPECT_EQ(d.Warnings().size(), 2u);
}

// A book too large names the first line, section or byte that does not fit, and how many
// more there are than the image holds.
struct Overflow {
  const char* name;
  std::string source;
  std::string message;  // the whole error
};

void PrintTo(const Overflow& c, std::ostream* os) {
  *os << c.name;
}

class OverflowError : public ::testing::TestWithParam<Overflow> {};

TEST_P(OverflowError, NamesWhereAndByHowMuch) {
  EXPECT_EQ(Errors(GetParam().source), GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OverflowError,
    ::testing::Values(
        Overflow{"Lines", std::string(16803, '\n'),
                 "t.book:16801: the book has 16803 lines, 3 more than the 16800 a book holds; this "
                 "is the first one over (--volumes makes several books)"},
        Overflow{"Sections", Repeat("@section s\nx\n", 60),
                 "t.book:113: the book has 60 sections, 4 more than the 56 a book holds; this is "
                 "the first one over (--volumes makes several books)"},
        // 258 lines of 251 bytes need 64758; 257 take 64507, and the 258th is past 64512.
        Overflow{"TextBytes", Repeat(std::string(250, 'x') + "\n", 258),
                 "t.book:258: the text needs 64758 bytes, 246 more than the 64512 a book holds; "
                 "this line is the first that does not fit (--volumes makes several books)"}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

std::vector<std::string> Warnings(const std::string& source) {
  return CompileBook(source, "t.book").warnings;
}

struct WarningCase {
  const char* name;
  std::string source;
  std::vector<std::string> warnings;
};

void PrintTo(const WarningCase& c, std::ostream* os) {
  *os << c.name;
}

class SourceWarning : public ::testing::TestWithParam<WarningCase> {};

TEST_P(SourceWarning, NamesTheLine) {
  EXPECT_EQ(Warnings(GetParam().source), GetParam().warnings);
}

const std::string kLinkWarning =
    "the line starts with \"[X\", so the viewer takes it for a program link; write @link for a "
    "link, or put a blank in front";
const std::string kScreenWarning =
    "the line starts with \"-C-\", so it is shown only on the screen and without those three "
    "characters; write @screen for such a line, or put a blank in front";

// The section mark "§-" and the name are centred in columns 23 to 64: a name of 21 characters
// begins at column 23 + (42 - 23) / 2 = 32, a blank after a title of 30; one of 30 at column 28.
const std::string kName21 = std::string(21, 'n');
const std::string kName30 = std::string(30, 'n');

// 17 sections make a menu of two columns, whose room is 38 characters.
std::string SeventeenSections(const std::string& last) {
  std::string source;
  for (int i = 1; i < 17; ++i) source += "@section s" + std::to_string(i) + "\nx\n";
  return source + "@section " + last + "\nx\n";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SourceWarning,
    ::testing::Values(
        WarningCase{"LinkByAccident", "text\n[X-ray] images\n", {"t.book:2: " + kLinkWarning}},
        WarningCase{"ScreenOnlyByAccident", "-C- is a note\n", {"t.book:1: " + kScreenWarning}},
        WarningCase{"LiteralLineToo", "@literal [Xfoo]\n", {"t.book:1: " + kLinkWarning}},
        WarningCase{"MeantAsSuch", "@link date | d\n@screen s\n [X-ray\n -C-\n", {}},
        WarningCase{
            "TitleCut",
            "@title " + std::string(30, 't') + "\n@section b\nx\n@section " + kName30 + "\nx\n",
            {"t.book:1: title shortened to \"" + std::string(23, 't') +
             "...\" on the title row, beside section names of up to 30 characters"}},
        WarningCase{
            "TitleWhole", "@title " + std::string(30, 't') + "\n@section " + kName21 + "\nx\n", {}},
        WarningCase{"EntryShortenedForTwoColumns",
                    SeventeenSections("The reference of every option and it all"),
                    {"t.book:33: contents entry shortened to \"The reference of every option "
                     "and...\": a menu of 17 entries has room for 38 characters in its column"}},
        WarningCase{"EntryWholeInTwoColumns", SeventeenSections(std::string(38, 'e')), {}},
        WarningCase{"TitleWithoutSections", "@title " + std::string(30, 't') + "\nx\n", {}}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace
}  // namespace bv::tools
