// SPDX-License-Identifier: MIT
// How one book line lands on its screen row, and how the page moves by a line.
#include "core/renderer.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "book/fragment_table.h"
#include "tests/viewer/headless_viewer.h"

namespace bv::testing {
namespace {

// A fragment code whose text has the given length.
std::string FragmentOfLength(std::size_t length) {
  for (int c = book::kFirstFragmentCode; c <= book::kLastFragmentCode; ++c) {
    if (book::Fragment(static_cast<std::uint8_t>(c)).size() == length) {
      return std::string(1, static_cast<char>(c));
    }
  }
  ADD_FAILURE() << "no fragment of length " << length;
  return "";
}

std::string Repeat(std::string_view s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

struct LineCase {
  std::string name;
  int margin;
  int offset;
  std::string line;   // stored bytes
  std::string text;   // the row, UTF-8, blanks up to column 80 left out
  std::string attrs;  // attribute runs in scheme 0 (page 07, emphasis 0E 0A 0F)
  bool packed = false;
};

std::vector<LineCase> LineCases() {
  const std::string a72(72, 'a'), a73(73, 'a'), x75(75, 'x'), x76(76, 'x');
  const std::string four = FragmentOfLength(4);
  return {
      {"ordinary_line_after_margin", 5, 0, "Hello", "     Hello", "07*80"},
      {"run_line_from_column_one", 5, 0, std::string("\0x\3", 3), "xxx", "07*80"},
      {"offset_inside_margin", 5, 3, "abcdef", "« abcdef", "07*80"},
      {"offset_past_margin", 5, 7, "abcdef", "«def", "07*80"},
      {"empty_line_scrolled", 5, 5, "", "«", "07*80"},
      {"exactly_to_column_80", 5, 0, x75, "     " + x75, "07*80"},
      {"one_column_too_long", 5, 0, x76, "     " + std::string(74, 'x') + "»", "07*80"},
      {"tab_at_74_in_emphasis", 0, 0, a73 + "\x06\t", a73, "07*73 0E*7"},
      {"tab_at_73_then_cut", 0, 0, a72 + "\tb", a72 + std::string(7, ' ') + "»", "07*80"},
      {"emphasis_left_open", 5, 0,
       "ab\x03"
       "cd",
       "     abcd", "07*7 0F*73"},
      {"every_colour_switch", 0, 0,
       "a\x06"
       "b\x05"
       "c\x10"
       "d\x11"
       "e\x03"
       "f\x04"
       "g",
       "abcdefg", "07*1 0E*1 07*1 0A*1 07*1 0F*1 07*74"},
      {"switch_left_of_edge_not_applied", 0, 2,
       "\x03"
       "abcdef",
       "«def", "07*80"},
      {"marker_in_colour_of_line_end", 0, 0, "\x10" + std::string(80, 'x') + "y",
       std::string(79, 'x') + "»", "0A*80"},
      {"run_line_of_100_columns", 5, 0, std::string("\0-d", 3), std::string(80, '-'), "07*80"},
      {"esc_run_line", 5, 0, "\x1B\x1F\xC4\x50", Repeat("─", 80), "1F*80"},
      {"run_straddling_left_edge", 0, 5,
       "\x1B\x1F"
       "A\x0C\x2E"
       "B\x05",
       "«AAAAAABBBBB", "07*1 1F*6 2E*5 07*68"},
      {"screen_only_mark", 5, 0, "-C-shown", "     shown", "07*80"},
      {"link_prefix_hidden", 5, 0, "[Xprog.exe]Run it", "     Run it", "07*80"},
      {"link_prefix_without_end", 5, 0, "[Xprog", "", "07*80"},
      {"hidden_mark_then_column_80", 5, 0, std::string(74, 'x') + "~y",
       "     " + std::string(74, 'x') + "y", "07*80"},
      {"hidden_mark_then_cut", 5, 0, x75 + "~y", "     " + std::string(74, 'x') + "»", "07*80"},
      {"form_feed_and_hidden_mark", 0, 0,
       "a\x0C"
       "b~c",
       "a bc", "07*80"},
      {"fragment_cut_at_78", 5, 0, a72 + four, "     " + a72 + "  »", "07*80", true},
      {"fragment_straddling_left_edge", 0, 2, four + "x", "« x", "07*80", true},
      {"literal_line_keeps_bytes", 0, 0, "\x01\x80\xFE", "Ç■", "07*80", true},
      {"byte_ff_is_a_character", 0, 0, "\xFF", "\u00A0", "07*80", true},
  };
}

class DrawLineTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(DrawLineTest, PlacesEveryCell) {
  const LineCase& c = GetParam();
  TestBook book;
  book.Margin(c.margin).Packed(c.packed).Line(c.line);
  HeadlessViewer v(book);
  ASSERT_TRUE(v.Start());
  v.ctx.view.column_offset = c.offset;
  core::DrawLine(v.ctx, 1, 2);
  EXPECT_EQ(v.Text(2), Row(c.text));
  EXPECT_EQ(v.Attrs(2), c.attrs);
}

INSTANTIATE_TEST_SUITE_P(Lines, DrawLineTest, ::testing::ValuesIn(LineCases()),
                         [](const auto& param_info) { return param_info.param.name; });

TEST(DrawPage, RowsPastTheEndAreBlankWithoutMarkers) {
  TestBook book;
  book.NumberedLines(3);
  HeadlessViewer v(book);
  ASSERT_TRUE(v.Start());
  v.ctx.view.column_offset = 1;
  core::DrawPage(v.ctx);
  EXPECT_EQ(v.Text(2), Row("«   Line 1"));
  EXPECT_EQ(v.Text(4), Row("«   Line 3"));
  for (int row = 5; row <= 24; ++row) {
    EXPECT_EQ(v.Text(row), Row("")) << row;
    EXPECT_EQ(v.Attrs(row), "07*80") << row;
  }
}

// A one-line scroll moves the rows that stay and draws only the new one: a mark put on the
// screen behind the renderer's back travels with its row.
TEST(LineScroll, MovesTheRowsAndDrawsOneLine) {
  TestBook book;
  book.NumberedLines(40);
  HeadlessViewer v(book);
  ASSERT_TRUE(v.Start());
  v.con.FastWrite(80, 10, 0x4E, "*");

  core::LineDown(v.ctx);
  EXPECT_EQ(v.ctx.view.first_line, 2);
  EXPECT_EQ(v.ctx.view.top_line, 1);
  EXPECT_EQ(v.con.ReadScreenChar(80, 9), '*');
  EXPECT_EQ(v.Text(2), Row("     Line 2"));
  EXPECT_EQ(v.Text(24), Row("     Line 24"));
  EXPECT_EQ(v.Text(1).substr(0, 9), "Test book");  // the bars stay where they are

  core::LineUp(v.ctx);
  EXPECT_EQ(v.ctx.view.first_line, 1);
  EXPECT_EQ(v.con.ReadScreenChar(80, 10), '*');
  EXPECT_EQ(v.Text(2), Row("     Line 1"));
  EXPECT_EQ(v.Text(24), Row("     Line 23"));
}

TEST(LineScroll, StopsAtBothEnds) {
  TestBook book;
  book.NumberedLines(24);
  HeadlessViewer v(book);
  ASSERT_TRUE(v.Start());
  core::LineUp(v.ctx);
  EXPECT_EQ(v.ctx.view.first_line, 1);
  core::LineDown(v.ctx);
  EXPECT_EQ(v.ctx.view.first_line, 2);  // line 24 now on the bottom text row
  core::LineDown(v.ctx);
  EXPECT_EQ(v.ctx.view.first_line, 2);
  EXPECT_EQ(v.Text(24), Row("     Line 24"));
}

// Images full of noise: every count, offset and string is garbage. The viewer may show odd
// text but must neither crash nor read outside the blocks (the sanitizer build watches).
TEST(MalformedBook, NoiseNeverBreaksThePage) {
  std::mt19937 rng(7);
  for (int round = 0; round < 40; ++round) {
    TestBook book;
    for (auto& b : book.HeaderBytes()) b = static_cast<std::uint8_t>(rng());
    for (auto& b : book.TextBytes()) b = static_cast<std::uint8_t>(rng() % 4 == 0 ? 0x0D : rng());
    HeadlessViewer v(book, {.rows = round % 3 == 0 ? 50 : 25});
    ASSERT_TRUE(v.StartOnPage());
    v.Ext(console::scan::kEnd).Ext(console::scan::kPgUp).Ext(console::scan::kRight, 3);
    v.Keys("\t\t").Ext(console::scan::kAltC).Ext(console::scan::kDown).Ext(console::scan::kUp);
    v.Keys("i").Keys("x").Ext(console::scan::kHome);
    EXPECT_FALSE(v.Loop()) << round;
    EXPECT_EQ(v.ctx.view.first_line, 1) << round;
  }
}

}  // namespace
}  // namespace bv::testing
