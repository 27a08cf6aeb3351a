// SPDX-License-Identifier: MIT
// The colour schemes: the command-line number, Alt-C, the monochrome variant, the prompt colour.
#include "core/schemes.h"

#include <gtest/gtest.h>

#include "tests/viewer/headless_viewer.h"

namespace bv::testing {
namespace {

// A scheme of -1 means that none was chosen, both after a refusal and when no argument counts. The
// number has to fill what is read, so "3x" and " 3" are refused while "+3" gives 3. 256 would
// become 0 in a byte and 300 would become 44, so both cases fail if the value is narrowed before
// it is compared with 18.
TEST(SchemeArgument, ReadsOneWholeNumberFromSixCharacters) {
  struct Case {
    std::vector<std::string> args;
    bool refused;
    int scheme;
  };
  const Case cases[] = {
      {{}, false, -1},         {{"5"}, false, 5},       {{"18"}, false, 18}, {{"0"}, false, 0},
      {{"0000007"}, false, 0},  // the first six characters
      {{"+3"}, false, 3},      {{"19"}, true, -1},      {{"256"}, true, -1}, {{"300"}, true, -1},
      {{"-1"}, true, -1},      {{"abc"}, true, -1},     {{"3x"}, true, -1},  {{" 3"}, true, -1},
      {{""}, true, -1},        {{"5", "7"}, false, -1},  // two arguments: both ignored
  };
  for (const Case& c : cases) {
    const core::SchemeArgument a = core::ReadSchemeArgument(c.args);
    // front() needs a vector that is not empty, so the case without arguments gets its own label.
    const std::string what = c.args.empty() ? "(none)" : c.args.front();
    EXPECT_EQ(a.refused, c.refused) << what;
    EXPECT_EQ(a.scheme, c.scheme) << what;
  }
}

TEST(ChooseScheme, RefusalGoesToStandardErrorWithTheTerminalGivenBack) {
  TestBook book;
  book.NumberedLines(10);
  HeadlessViewer v(book, {.args = {"19"}});
  // RunViewer is called directly because its return value, 2, is part of what a refusal must give.
  EXPECT_EQ(viewer::RunViewer(v.ctx), 2);
  EXPECT_EQ(v.Output(), "\nValid colours 0..18\n");
  EXPECT_EQ(v.backend.Releases(), 1);
  EXPECT_FALSE(v.backend.Acquired());
  EXPECT_EQ(v.Bytes(1), std::string(80, ' ')) << "nothing was drawn";
}

struct SchemeCase {
  std::string name;
  bool colour;
  int book_scheme;
  std::vector<std::string> args;
  std::array<std::uint8_t, 6> want;  // page, emphasis 1-3, bar, status
};

// The two rows with argument "5" on books 3 and 4 differ in the status colour alone, 1F against
// 0F, because that colour comes from the book's scheme. Without colours the book's 9 is passed
// over for scheme 0, yet an argument of 12 still brings its own colours.
TEST(ChooseScheme, PicksTheSchemeAndThePromptColour) {
  const SchemeCase cases[] = {
      {"book_scheme", true, 3, {}, {0x07, 0x0E, 0x0F, 0x03, 0x80, 0x1F}},
      {"argument_wins", true, 3, {"5"}, {0x0F, 0x0E, 0x0B, 0x0A, 0x4F, 0x1F}},
      {"status_follows_book_not_argument", true, 4, {"5"}, {0x0F, 0x0E, 0x0B, 0x0A, 0x4F, 0x0F}},
      {"status_of_scheme_7", true, 7, {}, {0x0E, 0x0F, 0x0A, 0x0B, 0x1F, 0x0F}},
      {"above_18_is_18", true, 40, {}, {0x6E, 0x6F, 0x6A, 0x6B, 0x40, 0x1F}},
      {"mono_starts_in_scheme_0", false, 9, {}, {0x07, 0x0E, 0x0E, 0x0E, 0x70, 0x0F}},
      {"mono_argument_0", false, 9, {"0"}, {0x07, 0x0E, 0x0E, 0x0E, 0x70, 0x0F}},
      {"mono_argument_other", false, 9, {"12"}, {0x1F, 0x1E, 0x1A, 0x1B, 0x30, 0x0F}},
  };
  for (const SchemeCase& c : cases) {
    TestBook book;
    book.Scheme(c.book_scheme).NumberedLines(10);
    HeadlessViewer v(book, {.colour = c.colour, .args = c.args});
    ASSERT_TRUE(v.Start()) << c.name;
    const core::SchemeState& s = v.ctx.scheme;
    EXPECT_EQ((std::array<std::uint8_t, 6>{s.page, s.emphasis1, s.emphasis2, s.emphasis3, s.bar,
                                           s.status}),
              c.want)
        << c.name;
    // The colour of a found text depends on whether the screen has colours, not on the scheme.
    EXPECT_EQ(v.ctx.view.found_attr, c.colour ? 0x30 : 0x70) << c.name;
    EXPECT_EQ(v.ctx.book.ColourScheme(), c.book_scheme) << "the argument changes no byte";
  }
}

// The argument 5 shows at the start, but Alt-C counts on from the book's 17 and so reaches 18, not
// 6.
TEST(AltC, StepsFromTheBookSchemeAndWrapsAfter18) {
  TestBook book;
  book.Scheme(17).NumberedLines(10);
  HeadlessViewer v(book, {.args = {"5"}});
  ASSERT_TRUE(v.Start());
  v.Ext(console::scan::kAltC);
  EXPECT_FALSE(v.Loop());
  EXPECT_EQ(v.ctx.book.ColourScheme(), 18);
  EXPECT_EQ(v.Attrs(1), "40*80");
  EXPECT_EQ(v.Attrs(2), "6E*80");
  EXPECT_EQ(v.ctx.scheme.status, 0x1F);

  HeadlessViewer w(book);  // the same book, now at 18 in memory
  ASSERT_TRUE(w.Start());
  w.Ext(console::scan::kAltC);
  EXPECT_FALSE(w.Loop());
  EXPECT_EQ(w.ctx.book.ColourScheme(), 0);
  // Without colours scheme 0 has 0E for all three emphases, so these values tell the two variants
  // apart.
  const core::SchemeState& s = w.ctx.scheme;
  EXPECT_EQ((std::array<std::uint8_t, 3>{s.emphasis1, s.emphasis2, s.emphasis3}),
            (std::array<std::uint8_t, 3>{0x0E, 0x0A, 0x0F}))
      << "the colour variant of scheme 0";
}

// A step would turn the book's 3 into 4. The second emphasis stays 0E, where scheme 0 in colour
// has 0A.
TEST(AltC, DoesNothingWithoutColours) {
  TestBook book;
  book.Scheme(3).NumberedLines(10);
  HeadlessViewer v(book, {.colour = false});
  ASSERT_TRUE(v.Start());
  v.Ext(console::scan::kAltC);
  EXPECT_FALSE(v.Loop());
  EXPECT_EQ(v.ctx.book.ColourScheme(), 3);
  EXPECT_EQ(v.ctx.scheme.emphasis2, 0x0E);
}

TEST(AltC, StatusColourFollows) {
  TestBook book;
  book.Scheme(3).NumberedLines(10);
  HeadlessViewer v(book);
  ASSERT_TRUE(v.Start());
  EXPECT_EQ(v.ctx.scheme.status, 0x1F);
  v.Ext(console::scan::kAltC);
  EXPECT_FALSE(v.Loop());
  EXPECT_EQ(v.ctx.scheme.status, 0x0F);  // scheme 4
}

}  // namespace
}  // namespace bv::testing
