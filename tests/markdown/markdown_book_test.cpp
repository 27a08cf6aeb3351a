// SPDX-License-Identifier: MIT
// Markdown documents made into books: what each element becomes on the page.
#include "tools/markdown/markdown_book.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "book/decoder.h"
#include "tools/book_error.h"
#include "tools/line_listing.h"

namespace bv::tools::markdown {
namespace {

struct Made {
  Blocks blocks;
  book::BookImage Image() { return book::BookImage(blocks.header, blocks.text); }
  // Every line as `mkbook --lines` shows it: controls kept, bytes below 20h and from 7Fh
  // written as \xNN.
  std::vector<std::string> Lines() {
    std::vector<std::string> lines;
    const book::BookImage image = Image();
    for (int i = 1; i <= image.LineCount(); ++i) {
      std::ostringstream out;
      WriteEscaped(out, book::LineText(image, i, true));
      lines.push_back(out.str());
    }
    return lines;
  }
  // Most documents here have no title, which is warned of (AnUntitledBookIsNamedAfterItsFile);
  // the other warnings are these.
  std::string Warnings() const {
    std::string all;
    for (const std::string& w : blocks.warnings) {
      if (w.find("no title given") == std::string::npos) all += w + "\n";
    }
    return all;
  }
};

Made Make(const std::string& md, const MarkdownOptions& options = {}) {
  return {CompileMarkdown({{"doc.md", md}}, options)};
}

Made MakeStrict(const std::string& md) {
  return {CompileMarkdown({{"doc.md", md}}, true)};
}

std::vector<std::string> LinesOf(const std::string& md, const MarkdownOptions& options = {}) {
  return Make(md, options).Lines();
}

MarkdownOptions InlineLinks() {
  MarkdownOptions o;
  o.links = LinkStyle::kInline;
  return o;
}

using Lines = std::vector<std::string>;

std::string Repeat(const std::string& word, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += (i ? " " : "") + word;
  return s;
}

TEST(MarkdownBook, ParagraphsWrapToThePageWhateverTheSourceLines) {
  // 30 words of five letters: 12 fit in the 75 columns beside the margin, 11 in 70.
  const std::string words = Repeat("abcde", 30);
  std::string ragged;  // the same words, broken at odd places in the source
  for (std::size_t i = 0; i < words.size(); i += 17) {
    ragged += words.substr(i, 17);
    if (words[std::min(i + 16, words.size() - 1)] == ' ') ragged += "\n";
  }
  const Lines expect75 = {Repeat("abcde", 12), Repeat("abcde", 12), Repeat("abcde", 6)};
  EXPECT_EQ(LinesOf(words), expect75);
  EXPECT_EQ(LinesOf(ragged), expect75);
  const Lines expect70 = {Repeat("abcde", 11), Repeat("abcde", 11), Repeat("abcde", 8)};
  EXPECT_EQ(LinesOf("---\nmargin: 10\n---\n" + words), expect70);
}

TEST(MarkdownBook, AWordLongerThanThePageIsCut) {
  const std::string word(100, 'w');
  EXPECT_EQ(LinesOf("a " + word + " b"),
            (Lines{"a", std::string(75, 'w'), std::string(25, 'w') + " b"}));
}

TEST(MarkdownBook, ListsGetBulletsNumbersAndHangingIndents) {
  const std::string long_item = Repeat("word", 20);  // 99 columns: wraps once
  EXPECT_EQ(LinesOf("* one\n* " + long_item + "\n  - inner\n    + deepest\n"),
            (Lines{"* one", "* " + Repeat("word", 14), "  " + Repeat("word", 6), "  - inner",
                   "    + deepest"}));
  EXPECT_EQ(LinesOf("9. nine\n10. ten\n"), (Lines{" 9. nine", "10. ten"}));
  EXPECT_EQ(LinesOf("3) three\n"), (Lines{"3) three"}));
  // A loose list keeps the blank lines between its items; its paragraphs line up.
  EXPECT_EQ(LinesOf("- a\n\n  more\n\n- b\n"), (Lines{"* a", "", "  more", "", "* b"}));
}

TEST(MarkdownBook, QuotesGetAnIndentAndABar) {
  EXPECT_EQ(LinesOf("> " + Repeat("quote", 14) + "\n>\n> two\n"),
            (Lines{"  \\xb3 " + Repeat("quote", 12), "  \\xb3 " + Repeat("quote", 2), "  \\xb3",
                   "  \\xb3 two"}));
  EXPECT_EQ(LinesOf("* > in a list\n"), (Lines{"*   \\xb3 in a list"}));
}

TEST(MarkdownBook, EmphasisStrongAndCodeAreTheThreeColoursOnEveryLine) {
  EXPECT_EQ(LinesOf("*em* **strong** `code` ***both***"),
            (Lines{"\\x10em\\x11 \\x06strong\\x05 \\x03code\\x04 \\x10both\\x11"}));
  // Closed before each line ends, opened again on the next.
  const Lines wrapped = LinesOf("*" + Repeat("emph", 20) + "*");
  EXPECT_EQ(wrapped,
            (Lines{"\\x10" + Repeat("emph", 15) + "\\x11", "\\x10" + Repeat("emph", 5) + "\\x11"}));
}

TEST(MarkdownBook, CodeBlocksKeepTheirLinesInOneColour) {
  const std::string wide(90, 'x');
  Made made = Make("text\n\n```c\nint  a;\n\tb();\n\n" + wide + "\n```\n");
  EXPECT_EQ(made.Lines(), (Lines{"text", "", "  \\x03int  a;\\x04", "  \\x03        b();\\x04", "",
                                 "  \\x03" + wide + "\\x04"}));
  // Sideways scrolling shows the wide line: no warning, no wrapping.
  EXPECT_EQ(made.Warnings(), "");
  EXPECT_EQ(LinesOf("    indented  code\n"), (Lines{"  \\x03indented  code\\x04"}));
}

// A table is drawn in ordinary lines after the margin, as the text around it is, so that a file
// or a printout puts it where the screen does; its box-drawing bytes make them literal lines.
TEST(MarkdownBook, TablesAreFramesAfterTheMarginOfTheText) {
  Made made = Make("| a | bb |\n|---|---:|\n| ccc | d |\n");
  EXPECT_EQ(made.Lines(), (Lines{"\\xda\\xc4\\xc4\\xc4\\xc4\\xc4\\xc2\\xc4\\xc4\\xc4\\xc4\\xbf",
                                 "\\xb3 a   \\xb3 bb \\xb3",
                                 "\\xc3\\xc4\\xc4\\xc4\\xc4\\xc4\\xc5\\xc4\\xc4\\xc4\\xc4\\xb4",
                                 "\\xb3 ccc \\xb3  d \\xb3",
                                 "\\xc0\\xc4\\xc4\\xc4\\xc4\\xc4\\xc1\\xc4\\xc4\\xc4\\xc4\\xd9"}));
  const book::BookImage image = made.Image();
  for (int line = 1; line <= image.LineCount(); ++line) {
    EXPECT_EQ(book::OpenLine(image, line).flags.kind, book::LineKind::kOrdinary) << line;
  }
}

// Columns of text a page cannot hold side by side wrap inside the page, the room shared out
// by what each column holds; "<br>" breaks a line inside a cell.
TEST(MarkdownBook, TablesWrapTheirCellsToFitThePage) {
  const std::string words = Repeat("word", 20);  // 99 columns
  Made made = Make("| Name | Says |\n|---|---|\n| a<br>b | " + words + " |\n");
  const book::BookImage image = made.Image();
  std::vector<std::string> rows;
  for (int line = 1; line <= image.LineCount(); ++line) {
    rows.push_back(book::LineText(image, line, false));
    EXPECT_LE(rows.back().size(), 75u) << rows.back();
  }
  ASSERT_EQ(rows.size(), 6u);
  EXPECT_EQ(rows[0].size(), 75u);  // the room of the page beside the margin, all of it
  EXPECT_EQ(rows[3], "\xB3 a    \xB3 " + Repeat("word", 13) + " \xB3");
  EXPECT_EQ(rows[4], "\xB3 b    \xB3 " + Repeat("word", 7) + std::string(30, ' ') + " \xB3");
  EXPECT_EQ(made.Warnings(), "");
  // Words too long for any sharing of the page leave the table wide, with a word.
  const std::string long_word(50, 'x');
  Made wide = Make("| " + long_word + " | " + long_word + " |\n|---|---|\n");
  EXPECT_EQ(wide.Warnings(),
            "doc.md:1: table is 112 columns wide with the margin: its longest words do not fit in "
            "80 columns, so the reader scrolls sideways to it\n");
}

TEST(MarkdownBook, TablesWiderThanTheirLimitWrapTheirWidestCells) {
  const std::string cell = Repeat("wide", 30);  // 149 columns a cell
  const Lines lines = LinesOf("| x | y |\n|---|---|\n| " + cell + " | " + cell + " |\n");
  ASSERT_GT(lines.size(), 5U);
  for (const std::string& l : lines) {
    std::size_t columns = 0;
    for (std::size_t i = 0; i < l.size(); ++i, ++columns) {
      if (l[i] == '\\') i += 3;
    }
    EXPECT_LE(columns, 5U + 186U) << l;
  }
}

TEST(MarkdownBook, AThematicBreakIsARule) {
  EXPECT_EQ(LinesOf("a\n\n***\n"), (Lines{"a", "", [] {
                                            std::string r;
                                            for (int i = 0; i < 70; ++i) r += "\\xc4";
                                            return r;
                                          }()}));
}

// As text browsers dump a page: "[n]" after the link's text, and the section's addresses at
// its end, each once, whole on a line of its own however long.
TEST(MarkdownBook, LinksAreNumberedAndListedAtTheEndOfTheirSection) {
  const std::string url = "https://example.org/" + std::string(90, 'p');
  Made made =
      Make("# A\n\ntext\n\n# B\n\n[x](http://h/) [y](http://h/) <http://auto/> www.w.org [z](" +
           url + ")\n\n# C\n\n[z](http://h/) ![a cat](cat.png)\n");
  EXPECT_EQ(made.Lines(), (Lines{"\\x06A\\x05",
                                 "\\xcd",
                                 "",
                                 "text",
                                 "",
                                 "",
                                 "\\x06B\\x05",
                                 "\\xcd",
                                 "",
                                 "x[1] y[1] http://auto/ www.w.org z[2]",
                                 "",
                                 "\\x10Links\\x11",
                                 "[1] http://h/",
                                 "[2] " + url,
                                 "",
                                 "",
                                 "\\x06C\\x05",
                                 "\\xcd",
                                 "",
                                 "z[1] [image: a cat]",
                                 "",
                                 "\\x10Links\\x11",
                                 "[1] http://h/"}));
  EXPECT_EQ(made.Warnings(), "");  // the long address is scrolled to, not cut
}

TEST(MarkdownBook, LinksInlineOrNoneAsTheAuthorChooses) {
  const std::string md =
      "# A\n\n# B\n\n[x](http://h/) [y](http://h/) <http://auto/>\n\n# C\n\n[z](http://h/)\n";
  EXPECT_EQ(LinesOf(md, InlineLinks()), (Lines{"\\x06A\\x05", "\\xcd", "", "", "\\x06B\\x05",
                                               "\\xcd", "", "x <http://h/> y http://auto/", "", "",
                                               "\\x06C\\x05", "\\xcd", "", "z <http://h/>"}));
  MarkdownOptions none;
  none.links = LinkStyle::kNone;
  EXPECT_EQ(LinesOf(md, none).at(7), "x y http://auto/");
}

// A link into the document names the section it leads to; one to a file the book does not
// hold is only its text.
TEST(MarkdownBook, LinksIntoTheBookNameTheirSection) {
  const std::string md =
      "# Doc\n\n## Install it\n\nSee [below](#usage-notes), [Usage notes](#usage-notes), "
      "[gone](#gone) and [the other](other.md).\n\n## Usage notes\n\nx\n\n## Third\n\ny\n\n## "
      "Four\n\nz\n";
  const Lines lines = LinesOf(md);
  EXPECT_NE(std::find(lines.begin(), lines.end(),
                      "See below (see \"Usage notes\"), Usage notes, gone and the other."),
            lines.end());
  Blocks two = CompileMarkdown({{"a.md", "# A\n\n## One\n\n[on](b.md#two-b) [b](dir/b.md)\n"},
                                {"b.md", "# B\n\nfirst\n\n## Two b\n\nsecond\n"}},
                               MarkdownOptions{});
  const book::BookImage image(two.header, two.text);
  EXPECT_EQ(book::LineText(image, image.SectionStart(1) + 3, false),
            "on (see \"Two b\") b (see \"B\")");
}

TEST(MarkdownBook, StrikethroughTaskListsAndFootnotes) {
  EXPECT_EQ(LinesOf("~~gone~~ but ~/home stays\n\n- [ ] to do\n- [x] done\n"),
            (Lines{"-gone- but \\xf7/home stays", "", "* [ ] to do", "* [x] done"}));
  // Notes end their section, numbered as the text refers to them; then come the links.
  EXPECT_EQ(LinesOf("Text[^b] and[^a] [l](http://l/).\n\n[^a]: Note *a*.\n[^b]: Note b.\n"),
            (Lines{"Text(1) and(2) l[1].", "", "\\x10Notes\\x11", "(1) Note b.",
                   "(2) Note \\x10a\\x11.", "", "\\x10Links\\x11", "[1] http://l/"}));
}

TEST(MarkdownBook, RawHtmlIsLeftOutWithAWarningWhenItHeldText) {
  Made made = Make("a\n\n<div>\nsecret words\n</div>\n\n<!-- a note -->\n\nb <b>bold</b>\n");
  EXPECT_EQ(made.Lines(), (Lines{"a", "", "b bold"}));
  EXPECT_EQ(made.Warnings(), "doc.md:3: HTML left out, and with it the text \"secret words\"\n");
}

TEST(MarkdownBook, RunLinksAreProgramLinkLines) {
  Made made = Make("See:\n[*The date*](<run:date>)\n[List](<run:-p ls -l /tmp>) after\n");
  EXPECT_EQ(made.Lines(),
            (Lines{"See:", "[X:date]\\x10The date\\x11", "[X-P:ls -l /tmp]List", "after"}));
  EXPECT_THROW(Make("[x](<run:a]b>)"), BookError);
  // The launcher reads the command from the line's text, where a tilde is a tilde.
  EXPECT_EQ(LinesOf("[home](<run:ls ~/x>)"), (Lines{"[X:ls ~/x]home"}));
}

TEST(MarkdownBook, WordsThatLookLikeTheViewersMarksStayWords) {
  // "[X" or "-C-" at the start of a line would make a link or a screen-only line.
  const Lines lines = LinesOf(std::string(73, 'a') + " [X marks -C- too\n");
  EXPECT_EQ(lines[1], " [X marks -C- too");
  // Written on purpose in front of a paragraph, it keeps the paragraph off paper.
  EXPECT_EQ(LinesOf("-C- for the screen only"), (Lines{"-C-for the screen only"}));
  EXPECT_EQ(LinesOf("`-C-` only shown"), (Lines{"\\x03-C-\\x04 only shown"}));
  Made screen = Make("-C- for the screen only");
  const book::BookImage image = screen.Image();
  EXPECT_EQ(book::OpenLine(image, 1).pos, image.LineIndex(1) + 3);
}

TEST(MarkdownBook, SectionsStartAtTheirHeadings) {
  Made made = Make("# Title\n\nintro\n\n## One\n\ntext\n\n### deeper\n\n## Two\n\nmore\n");
  const book::BookImage image = made.Image();
  EXPECT_EQ(image.Title(), "Title");
  // The one level-1 heading is the title; the text before the first section is one of its own.
  ASSERT_EQ(image.SectionCount(), 4);
  ASSERT_EQ(image.EntryCount(), 4);
  const Lines lines = made.Lines();
  EXPECT_EQ(image.Entry(1), "Introduction");
  EXPECT_EQ(image.SectionStart(1), 1);
  for (int i = 2; i <= 4; ++i) {
    EXPECT_EQ(lines[static_cast<std::size_t>(image.SectionStart(i) - 1)],
              "\\x06" + std::string(image.Entry(i)) + "\\x05");
  }
  EXPECT_EQ(image.Entry(2), "One");
  EXPECT_EQ(image.Entry(3), "deeper");
}

std::vector<std::string> EntriesOf(const std::string& md, const MarkdownOptions& options = {}) {
  Made made = Make(md, options);
  const book::BookImage image = made.Image();
  std::vector<std::string> entries;
  for (int i = 1; i <= image.EntryCount(); ++i) entries.emplace_back(image.Entry(i));
  return entries;
}

// The deepest level that gives 4 to 56 sections with names that mostly differ; --sections or
// front matter chooses; the opening text's section takes front matter's name.
TEST(MarkdownBook, TheHeadingLevelOfTheSections) {
  const std::string doc = "# T\n\n## A\n\n### a1\n\n### a2\n\n## B\n\n### b1\n\n#### deep\n";
  EXPECT_EQ(EntriesOf(doc), (Lines{"A", "a1", "a2", "B", "b1", "deep"}));
  MarkdownOptions level2;
  level2.section_level = 2;
  EXPECT_EQ(EntriesOf(doc, level2), (Lines{"A", "B"}));
  EXPECT_EQ(EntriesOf("---\nsections: 2\nintro: Before\n---\n" + doc + "\n"), (Lines{"A", "B"}));
  EXPECT_EQ(EntriesOf("---\nsections: 2\nintro: Before\n---\ntext\n\n" + doc),
            (Lines{"Before", "A", "B"}));
  // Joined documents each bring their own sections, not one entry each for their titles.
  std::vector<std::string> joined;
  Blocks two = CompileMarkdown({{"a.md", "# A\n\n## a1\n\n## a2\n\n## a3\n\n## a4\n"},
                                {"b.md", "# B\n\n## b1\n\n## b2\n\n## b3\n\n## b4\n"}},
                               MarkdownOptions{});
  const book::BookImage image(two.header, two.text);
  for (int i = 1; i <= image.EntryCount(); ++i) joined.emplace_back(image.Entry(i));
  EXPECT_EQ(joined, (Lines{"a1", "a2", "a3", "a4", "b1", "b2", "b3", "b4"}));
  // A changelog's repeated "Fixes" make a poor menu: the releases are the sections.
  std::string changelog;
  for (int v = 1; v <= 5; ++v) changelog += "## v" + std::to_string(v) + "\n\n### Fixes\n\nx\n\n";
  EXPECT_EQ(EntriesOf(changelog), (Lines{"v1", "v2", "v3", "v4", "v5"}));
}

// Each level looks like itself, and none like a list item: colours, rules under the two highest,
// two blank lines before them.
TEST(MarkdownBook, HeadingLevelsLookDifferent) {
  EXPECT_EQ(LinesOf("# One\n\n## Two\n\n### Three\n\n#### Four\n\n##### 1. Five\n\n###### Six\n"),
            (Lines{"\\x06One\\x05", "\\xcd\\xcd\\xcd", "", "", "\\x06Two\\x05", "\\xc4\\xc4\\xc4",
                   "", "\\x06Three\\x05", "", "\\x10Four\\x11", "", "\\x101. Five\\x11", "",
                   "\\x10Six\\x11"}));
}

// With no level-1 heading and no front matter title the book is named after its first file, and
// the author is told; a title given either way is not warned of.
TEST(MarkdownBook, AnUntitledBookIsNamedAfterItsFile) {
  Made untitled{CompileMarkdown({{"dir/notes.md", "## Part\n\ntext\n"}}, MarkdownOptions{})};
  EXPECT_EQ(untitled.Image().Title(), "notes");
  EXPECT_EQ(untitled.blocks.warnings,
            std::vector<std::string>{"dir/notes.md:1: no title given: the book is called "
                                     "\"notes\" after its file (a level-1 heading or \"title:\" "
                                     "names it)"});
  for (const char* titled : {"# Notes\n\ntext\n", "---\ntitle: Notes\n---\ntext\n"}) {
    Made made{CompileMarkdown({{"dir/notes.md", titled}}, MarkdownOptions{})};
    EXPECT_EQ(made.Image().Title(), "Notes") << titled;
    EXPECT_EQ(made.blocks.warnings, std::vector<std::string>{}) << titled;
  }
}

TEST(MarkdownBook, EntriesAndTitlesAreShortenedAtAWord) {
  const std::string heading = "A heading that goes on for far longer than forty characters";
  Made made = Make("# " + heading + "\n\n# Second\n");
  const book::BookImage image = made.Image();
  EXPECT_EQ(image.Entry(1), "A heading that goes on for far longer...");
  // The title row centres "§-" and the 40 characters of the entry from column 23 on: the
  // title keeps what fits before it, with a blank between.
  EXPECT_EQ(image.Title(), "A heading that...");
  EXPECT_NE(made.Warnings().find("doc.md:1: title shortened to \"A heading that...\" on the title "
                                 "row, beside section names of up to 40 characters"),
            std::string::npos)
      << made.Warnings();
  Made alone = Make("# " + heading + "\n\ntext\n");
  EXPECT_EQ(alone.Image().Title(), "A heading that goes on for...");
  Made front = Make("---\ntitle: Front\n---\n# Heading\n");
  EXPECT_EQ(front.Image().Title(), "Front");
  // A front matter title is shortened as a heading's is, with a word.
  Made long_front = Make("---\n\ntitle: A title of more words than the title row holds\n---\nx\n");
  EXPECT_EQ(long_front.Image().Title(), "A title of more words than...");
  EXPECT_EQ(long_front.Warnings(),
            "doc.md:3: title shortened to \"A title of more words than...\", since the title row "
            "holds 30 characters\n");
  // Entries of a three-column menu keep what tells them apart: a word end that would leave
  // "DEP0054:..." of each is passed over, and the cut falls inside the word.
  std::string many;
  for (int n = 10; n < 60; ++n) many += "## DEP00" + std::to_string(n) + ": util.isPrimitive()\n";
  Made three = Make(many);
  EXPECT_EQ(three.Image().Entry(1), "DEP0010: util.isPri...");
  EXPECT_EQ(three.Image().Entry(2), "DEP0011: util.isPri...");
}

TEST(MarkdownBook, AtMost56Sections) {
  std::string md;
  for (int i = 1; i <= 60; ++i) md += "# H" + std::to_string(i) + "\n\n";
  Made made = Make(md);
  EXPECT_EQ(made.Image().SectionCount(), 56);
  EXPECT_NE(made.Warnings().find("doc.md:113: more headings than the 56"), std::string::npos)
      << made.Warnings();
}

TEST(MarkdownBook, FrontMatterSetsWhatTheDirectivesSet) {
  Made made = Make(
      "---\ntitle: Mine\nscheme: 7\nmargin: 3\nmenu-style: 12\n"
      "headings: [One, Two]\ncredits:\n  - By me\nrights: print\n"
      "---\ntext\n");
  const book::BookImage image = made.Image();
  EXPECT_EQ(image.Title(), "Mine");
  EXPECT_EQ(image.ColourScheme(), 7);
  EXPECT_EQ(image.LeftMargin(), 3);
  EXPECT_EQ(image.MenuStyle(), 12);
  EXPECT_EQ(image.HeadingCount(), 2);
  EXPECT_EQ(image.Heading(2), "Two");
  EXPECT_EQ(image.CreditCount(), 1);
  EXPECT_EQ(image.CreditLine(1), "By me");
  EXPECT_EQ(image.OutputRights(), 1);
}

struct FaultCase {
  const char* name;
  std::string md;
  std::string message;
};

class MarkdownFault : public ::testing::TestWithParam<FaultCase> {};

TEST_P(MarkdownFault, NamesFileAndLine) {
  try {
    MakeStrict(GetParam().md);
    FAIL() << "no error";
  } catch (const BookError& e) {
    EXPECT_EQ(std::string(e.what()), GetParam().message);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Faults, MarkdownFault,
    ::testing::Values(
        FaultCase{"UnclosedQuote", "---\nscheme: 3\ntitle: \"Open\nrights: none\n---\nx\n",
                  "doc.md:3: front matter: the quoted value that opens here is never closed"},
        FaultCase{"Sections", "---\nsections: 7\n---\nx\n",
                  "doc.md:2: sections takes a heading level from 1 to 6, not \"7\""},
        FaultCase{"Scheme", "---\nscheme: 19\n---\nx\n",
                  "doc.md:2: scheme must be a number from 0 to 18, not \"19\""},
        FaultCase{"Rights", "---\nrights: all\n---\nx\n",
                  "doc.md:2: rights must be none, print, file, both or a number from 0 to 3, not "
                  "\"all\""},
        FaultCase{"Credits", "---\ncredits: [1,2,3,4,5,6,7,8,9,10,11]\n---\nx\n",
                  "doc.md:2: more than 10 credit lines"},
        FaultCase{"EveryFault",
                  "---\nscheme: 19\ncredits: {a: b}\nrights: all\n---\ntext [x](<run: >)\n",
                  "doc.md:3: credits takes one value\n"
                  "doc.md:2: scheme must be a number from 0 to 18, not \"19\"\n"
                  "doc.md:4: rights must be none, print, file, both or a number from 0 to 3, not "
                  "\"all\"\n"
                  "doc.md:6: a run: link needs a program"},
        FaultCase{"NotKeys", "---\n- a list\n---\nx\n",
                  "doc.md:2: front matter must be keys with values"},
        FaultCase{"Strict", "a\n\nsaid \xE2\x80\x9Cyes\xE2\x80\x9D and \xE2\x98\x83\n",
                  "doc.md:3:6: character U+201C has no form in code page 437 (its look-alike is "
                  "\"\"\")\n"
                  "doc.md:3:12: character U+201D has no form in code page 437 (its look-alike is "
                  "\"\"\")\n"
                  "doc.md:3:20: character U+2603 has no form in code page 437"},
        FaultCase{"Empty", "<!-- nothing -->\n", "doc.md: the document has no text"}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

std::vector<std::string> CreditsOf(const std::vector<MarkdownSource>& docs) {
  MarkdownOptions options;
  options.made_on = "2026-12-26";
  Blocks blocks = CompileMarkdown(docs, options);
  const book::BookImage image(blocks.header, blocks.text);
  std::vector<std::string> credits;
  for (int i = 1; i <= image.CreditCount(); ++i) credits.emplace_back(image.CreditLine(i));
  return credits;
}

// The info window says who made the book and when: from the front matter's keys, a long
// description over several lines; without them, the sources and the day the book was made.
TEST(MarkdownBook, CreditsFromFrontMatterOrTheSources) {
  EXPECT_EQ(
      CreditsOf({{"doc.md",
                  "---\nauthor: Ann Smith\ndate: 2024-05-01\nversion: 1.2\nlicense: MIT\n"
                  "description: A tool that turns every document on the machine into a "
                  "book for the screen\n---\ntext\n"}}),
      (Lines{"By Ann Smith", "Date: 2024-05-01", "Version 1.2", "Licence: MIT",
             "A tool that turns every document on the machine into a", "book for the screen"}));
  EXPECT_EQ(CreditsOf({{"docs/one.md", "text\n"}, {"two.md", "more\n"}}),
            (Lines{"Made from one.md, two.md", "on 2026-12-26 by mkbook"}));
  EXPECT_EQ(CreditsOf({{"doc.md", "---\ncredits: [Mine]\n---\ntext\n"}}), (Lines{"Mine"}));
}

TEST(MarkdownBook, BadYamlNamesItsLine) {
  try {
    Make("---\ntitle: ok\nscheme: [1\n---\ntext\n");
    FAIL() << "no error";
  } catch (const BookError& e) {
    EXPECT_EQ(std::string(e.what()).rfind("doc.md:4: front matter: ", 0), 0U) << e.what();
  }
}

TEST(MarkdownBook, LookAlikesAreCountedInOneWarning) {
  Made made = Make(
      "\xEF\xBB\xBF\xE2\x80\x9CQuote\xE2\x80\x9D \xE2\x80\x94 it\xE2\x80\x99s "
      "\xC2\xA9 2024\xE2\x80\xA6 caf\xC3\xA9 \xE2\x98\x83\n");
  EXPECT_EQ(made.Lines(), (Lines{"\"Quote\" -- it's (c) 2024... caf\\x82 ?"}));
  EXPECT_EQ(made.Warnings(),
            "doc.md:1:41: character U+2603 has no form in code page 437; written as \"?\"\n"
            "doc.md: 6 characters outside code page 437 written as look-alikes (such as \"--\" for "
            "a dash)\n");
}

TEST(MarkdownBook, ATildeIsShownAsItsStandInWithOneWarning) {
  Made made = Make("~/home and `~x`\n\n~one~\n");
  EXPECT_EQ(made.Lines(), (Lines{"\\xf7/home and \\x03\\xf7x\\x04", "", "\\xf7one\\xf7"}));
  const std::string warnings = made.Warnings();
  EXPECT_EQ(std::count(warnings.begin(), warnings.end(), '\n'), 1) << warnings;
  EXPECT_EQ(warnings.rfind("doc.md:1:1: \"~\" is written as", 0), 0U) << warnings;
}

TEST(MarkdownBook, SeveralFilesMakeOneBook) {
  Blocks blocks = CompileMarkdown({{"one.md", "# One\n\nfirst\n"},
                                   {"two.md", "# Two\n\nsecond " + std::string(90, 'x') + "\n"}},
                                  false);
  const book::BookImage image(blocks.header, blocks.text);
  // Each document a chapter; the first one's heading is the book's title.
  EXPECT_EQ(image.SectionCount(), 2);
  EXPECT_EQ(image.Title(), "One");
  EXPECT_EQ(image.Entry(1), "Introduction");
  EXPECT_EQ(image.Entry(2), "Two");
  EXPECT_EQ(book::LineText(image, image.SectionStart(2), false), "Two");
  EXPECT_EQ(book::LineText(image, image.LineCount() - 1, false), std::string(75, 'x'));
  EXPECT_EQ(book::LineText(image, image.LineCount(), false), std::string(15, 'x'));
  // Each line keeps its own file and line for the messages of the layout.
  Diagnostics diagnostics;
  const BookModel book = ReadMarkdownBook(
      {{"one.md", "# One\n\nfirst\n"}, {"two.md", "\n\nsecond\n"}}, {}, diagnostics);
  EXPECT_EQ(book.FileName(book.lines.front().file), "one.md");
  EXPECT_EQ(book.FileName(book.lines.back().file), "two.md");
  EXPECT_EQ(book.lines.back().source_line, 3);
}

TEST(MarkdownBook, NestingDeeperThanAnyPageGivesItsWords) {
  const std::string deep = std::string(5000, '>') + " deep quote\n\n" + std::string(40000, '*') +
                           "starred" + std::string(40000, '*') + "\n\n" + std::string(3000, '[') +
                           "bracketed" + std::string(3000, ']') + "\n";
  std::string joined;
  for (const std::string& l : LinesOf(deep)) joined += l;
  for (const char* word : {"d", "starred", "bracketed"}) {
    EXPECT_NE(joined.find(word), std::string::npos) << word;
  }
}

// Documents of Markdown's own punctuation in random order: a book, or a BookError that says
// why, never anything else.
TEST(MarkdownBook, RandomDocumentsMakeBooksOrSayWhy) {
  const std::vector<std::string> pieces = {"*",
                                           "_",
                                           "`",
                                           "```",
                                           "#",
                                           "> ",
                                           "- ",
                                           "1. ",
                                           "|",
                                           "---",
                                           "[",
                                           "](",
                                           ")",
                                           "<",
                                           ">",
                                           "!",
                                           "~",
                                           "\n",
                                           "\n\n",
                                           " ",
                                           "\t",
                                           "word",
                                           "\xE2\x80\x94",
                                           "\xF0\x9F\x98\x80",
                                           "\xC3",
                                           "<!--",
                                           "-->",
                                           "run:",
                                           "-C-",
                                           "[X"};
  std::mt19937 random(12);
  for (int doc = 0; doc < 300; ++doc) {
    std::string md;
    const int n = static_cast<int>(random() % 200);
    for (int i = 0; i < n; ++i) md += pieces[random() % pieces.size()];
    try {
      Made made = Make(md);
      const book::BookImage image = made.Image();
      for (int line = 1; line <= image.LineCount(); ++line) book::LineText(image, line, true);
    } catch (const BookError&) {
    }
  }
}

}  // namespace
}  // namespace bv::tools::markdown
