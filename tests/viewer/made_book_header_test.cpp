// SPDX-License-Identifier: MIT
// Books that mkbook lays out, read on the headless console: every contents entry stands whole
// inside the menu's frame with a blank on each side, in one, two or three columns, and the
// title row shows the title whole beside the section names.
#include <gtest/gtest.h>

#include <string>

#include "tests/viewer/headless_viewer.h"
#include "tools/book_compiler.h"
#include "tools/book_model.h"

namespace bv::testing {
namespace {

// Forty characters of words, numbered so that each entry is told from the others.
std::string LongName(int n) {
  std::string name = "Entry " + std::to_string(n) + " of a reference with long names";
  return (name + " and more words").substr(0, 40);
}

tools::Blocks MadeBook(int sections, const std::string& title) {
  tools::BookModel book;
  book.files = {"t.book"};
  book.title = title;
  for (int s = 1; s <= sections; ++s) {
    tools::BookLine line;
    line.text.Append('x', true);
    line.columns = 1;
    book.lines.push_back(line);
    book.sections.push_back({.entry = LongName(s), .first_line = s, .file = 0, .source_line = s});
  }
  tools::Diagnostics d;
  tools::Blocks blocks = tools::CompileModel(book, d);
  EXPECT_FALSE(d.HasErrors()) << d.ErrorText();
  return blocks;
}

TEST(MadeBookHeader, EveryEntryStandsWithinItsColumnForEveryMenuSize) {
  for (int n = 2; n <= 56; ++n) {
    tools::Blocks blocks = MadeBook(n, "T");
    HeadlessViewer v(book::BookImage(blocks.header, blocks.text));
    v.backend.Close();
    // A book of two entries or more opens in its contents menu, which waits for a key.
    EXPECT_THROW(v.Start(), console::InputClosed);
    for (int e = 1; e <= n; ++e) {
      const std::string entry(v.ctx.book.Entry(e));
      const std::string stripped = entry.substr(0, entry.find_last_not_of(' ') + 1);
      bool found = false;
      for (int row = 2; row < 25 && !found; ++row) {
        const std::string cells = v.Bytes(row);
        const std::size_t at = cells.find(stripped);
        if (at == std::string::npos) continue;
        found = true;
        // Inside the frame (columns 2 to 79), a blank before and after.
        EXPECT_GE(at, 2u) << n << " entries, entry " << e << "\n" << cells;
        EXPECT_LE(at + stripped.size(), 78u) << n << " entries, entry " << e << "\n" << cells;
        EXPECT_EQ(cells[at - 1], ' ') << n << " entries, entry " << e << "\n" << cells;
        EXPECT_EQ(cells[at + stripped.size()], ' ') << n << " entries, entry " << e << "\n"
                                                    << cells;
      }
      EXPECT_TRUE(found) << n << " entries: entry " << e << " \"" << stripped
                         << "\" not shown whole";
    }
  }
}

TEST(MadeBookHeader, TheTitleStandsWholeBesideTheSectionNames) {
  for (int n : {1, 2, 17, 40}) {
    tools::Blocks blocks = MadeBook(n, "A title of thirty characters..");
    HeadlessViewer v(book::BookImage(blocks.header, blocks.text));
    if (n >= 2) v.Keys("\x1B");  // out of the contents menu, onto the page
    v.backend.Close();
    ASSERT_TRUE(v.Start());
    const std::string title(v.ctx.book.Title());
    const std::string row = v.Bytes(1);
    EXPECT_EQ(row.substr(0, title.size() + 1), title + " ") << n << "\n" << row;
    EXPECT_TRUE(title.starts_with("A title")) << title;
  }
}

}  // namespace
}  // namespace bv::testing
