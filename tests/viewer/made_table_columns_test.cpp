// SPDX-License-Identifier: MIT
// A table mkbook draws from Markdown stands after the book's margin, as the text around it
// does: on the screen, in the file T writes and in the plain text, at the same column.
#include <gtest/gtest.h>

#include <string>

#include "output/send_to_file.h"
#include "program/plain_text.h"
#include "tests/support/temp_dir.h"
#include "tests/viewer/headless_viewer.h"
#include "tools/markdown/markdown_book.h"

namespace bv::testing {
namespace {

constexpr char kCorner = '\xDA';  // the frame's top left corner

// The 0-based place of the first byte of `line` that is not a blank.
std::size_t Indent(const std::string& line) {
  return line.find_first_not_of(' ');
}

// The lines of `text` that hold `what`, with the bytes before them.
std::string LineHolding(const std::string& text, const std::string& what) {
  const std::size_t at = text.find(what);
  if (at == std::string::npos) return {};
  const std::size_t start = text.rfind('\n', at) + 1;  // npos + 1 is the start
  return text.substr(start, text.find('\n', at) - start);
}

TEST(MadeBookColumns, ATableStandsAtTheColumnOfTheTextOnTheScreenInAFileAndInPlainText) {
  tools::Blocks blocks = tools::markdown::CompileMarkdown(
      {{"doc.md", "Some text.\n\n| a | b |\n|---|---|\n| c | d |\n"}},
      tools::markdown::MarkdownOptions{});
  HeadlessViewer v(book::BookImage(blocks.header, blocks.text));
  core::Context& ctx = v.Open();
  ASSERT_EQ(ctx.book.LeftMargin(), 5);

  int text_row = 0, frame_row = 0;
  for (int row = 2; row < 25; ++row) {
    const std::string cells = v.Bytes(row);
    if (cells.find("Some") != std::string::npos) text_row = row;
    if (cells.find(kCorner) != std::string::npos) frame_row = row;
  }
  ASSERT_GT(text_row, 0);
  ASSERT_GT(frame_row, 0);
  const std::size_t column = Indent(v.Bytes(text_row));
  EXPECT_EQ(column, 5u);
  EXPECT_EQ(v.Bytes(frame_row).find(kCorner), column);

  TempDir dir;
  const std::string file = dir / "t.txt";
  v.Keys("W").Keys(file + "\r");
  ASSERT_TRUE(v.Run(output::SendToFile));
  const std::string written = ReadAll(file);
  EXPECT_EQ(Indent(LineHolding(written, "Some")), column) << written;
  const std::string frame_line = LineHolding(written, "a ");
  EXPECT_EQ(Indent(frame_line), column) << written;

  const std::string plain = program::PlainText(ctx.book);
  EXPECT_EQ(Indent(LineHolding(plain, "Some")), column) << plain;
  EXPECT_EQ(Indent(LineHolding(plain, "a ")), column) << plain;
}

}  // namespace
}  // namespace bv::testing
