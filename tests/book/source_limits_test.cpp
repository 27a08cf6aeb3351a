// SPDX-License-Identifier: MIT
// Sources bounded before they are parsed: their size, tables too wide for any book line,
// blocks larger than any book, book sources longer than one book.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/temp_dir.h"
#include "tools/book_error.h"
#include "tools/diagnostics.h"
#include "tools/source_precount.h"
#include "tools/source_reader.h"

namespace bv::tools {
namespace {

// Builds a Markdown table whose width lies in its header and rule rows alone; body rows hold one
// cell whatever `columns` is. TableOf(2, 1) gives "| h | h |", "| --- | --- |" and "| x |".
std::string TableOf(int columns, int rows) {
  std::string header = "|", rule = "|";
  for (int c = 0; c < columns; ++c) header += " h |", rule += " --- |";
  std::string table = header + "\n" + rule + "\n";
  for (int r = 0; r < rows; ++r) table += "| x |\n";
  return table;
}

// Joins `times` copies of `piece`. For a table without outer pipes, 149 copies of "h|" and a
// closing "h" make 150 cells.
std::string Repeated(const std::string& piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

TEST(WithoutUnfitBlocks, CutsAtTheFirstTableOrBlockThatCouldNeverFit) {
  const std::string before = "# Title\n\nSome text.\n\n";
  const std::string huge(kMaxBlockBytes + 1, 'w');
  struct Case {
    const char* name;
    std::string text;
    std::string kept;     // what the parser is given
    std::string message;  // the error, if any
  } cases[] = {
      {"a table that may fit", before + TableOf(kMaxTableColumns, 3), before + TableOf(127, 3), ""},
      {"one column too many", before + TableOf(kMaxTableColumns + 1, 3), before,
       "doc.md:5: a table of 128 columns can never fit a book line (at most 127)"},
      {"thousands of columns", before + TableOf(2000, 10) + "more\n", before,
       "doc.md:5: a table of 2000 columns can never fit a book line (at most 127)"},
      {"no outer pipes", before + Repeated("h|", 149) + "h\n" + Repeated(":-|", 149) + "-\n",
       before, "doc.md:5: a table of 150 columns"},
      {"in a fenced code block", "```\n" + TableOf(200, 1) + "```\n",
       "```\n" + TableOf(200, 1) + "```\n", ""},
      {"after the code block", "~~~\nx\n~~~\n" + TableOf(200, 1), "~~~\nx\n~~~\n",
       "doc.md:4: a table of 200 columns"},
      {"a block larger than any book", before + "a\n" + huge + "\n", before,
       "doc.md:5: a block of more than 4 MB without a blank line can never fit a book"},
  };
  for (Case& c : cases) {
    Diagnostics d;
    const std::string kept = WithoutUnfitBlocks(c.text, "doc.md", d);
    // Compared as a bool so that a failure prints the case name and not megabytes of text.
    EXPECT_EQ(kept == c.kept, true) << c.name;
    if (c.message.empty()) {
      EXPECT_FALSE(d.HasErrors()) << c.name << "\n" << d.ErrorText();
    } else {
      ASSERT_TRUE(d.HasErrors()) << c.name;
      // A prefix is enough, since some cases give just the start of the message.
      EXPECT_TRUE(d.ErrorText().starts_with(c.message)) << c.name << "\n" << d.ErrorText();
    }
  }
}

TEST(WithinOneBook, CutsAtTheLinePastTheBooksLast) {
  std::string lines = "@title Long\n@# a comment\n";
  for (int i = 0; i < 16800; ++i) lines += "a line\n";
  Diagnostics fits;
  EXPECT_EQ(WithinOneBook(lines, "b.book", fits), lines);
  EXPECT_FALSE(fits.HasErrors());

  Diagnostics over;
  EXPECT_EQ(WithinOneBook(lines + "@section More\none more\nand more\n", "b.book", over),
            lines + "@section More\n");
  EXPECT_EQ(over.ErrorText(),
            "b.book:16804: the book has more than 16800 lines from here on (--volumes makes "
            "several books)");
}

// With a limit of 1000 bytes the 8-byte file passes and the 2000-byte one fails. /dev/zero has no
// end, so the reader must stop by counting what it has read.
TEST(ReadSource, ReadsWholeFilesAndRefusesWhatNoBookCouldComeFrom) {
  testing::TempDir dir;
  const std::string small = dir.File("small.md", "# Small\n");
  const std::string large = dir.File("large.md", std::string(2000, 'x'));
  EXPECT_EQ(ReadSource(small, 1000), "# Small\n");
  struct Case {
    std::string path, message;
  } cases[] = {
      {large, large + ": larger than any book could come from"},
      {"/dev/zero", "/dev/zero: larger than any book could come from"},  // read no further
      {dir.Path(), dir.Path() + ": cannot read: Is a directory"},
      {dir / "gone", dir / "gone" + ": cannot open: No such file or directory"},
  };
  for (const Case& c : cases) {
    try {
      ReadSource(c.path, 1000);
      // Reached when nothing was thrown; the failure is recorded and the remaining cases still
      // run.
      ADD_FAILURE() << c.path;
    } catch (const BookError& e) {
      EXPECT_TRUE(std::string(e.what()).starts_with(c.message)) << e.what();
    }
  }
}

}  // namespace
}  // namespace bv::tools
