// SPDX-License-Identifier: MIT
// A book too large for one image, cut into volumes; and several sources joined into one book.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "book/decoder.h"
#include "tools/book_compiler.h"
#include "tools/book_model.h"
#include "tools/diagnostics.h"
#include "tools/volumes.h"

namespace bv::tools {
namespace {

// `sections` sections of `lines` lines, every word of them different, about `sections` *
// `lines` * 190 bytes of text. The first line comes before the first section.
std::string Source(int sections, int lines, std::vector<std::string>& text) {
  std::string source = "@title Large\n@credit by us\nA line before the sections.\n";
  // `text` gathers the lines a reader of the book should see, without the directives, for
  // comparison with the volumes.
  text.push_back("A line before the sections.");
  for (int s = 1; s <= sections; ++s) {
    source += "@section Part " + std::to_string(s) + "\n";
    for (int l = 1; l <= lines; ++l) {
      std::string line;
      for (int w = 1; w <= 20; ++w) {
        line += "w" + std::to_string(s) + "x" + std::to_string(l) + "x" + std::to_string(w) + " ";
      }
      text.push_back(line);
      source += line + "\n";
    }
  }
  return source;
}

// Names volume `k`, counted from 1, as in "big-2". CutIntoVolumes gets it as a callback, and the
// tests use it to work out the neighbours' names.
std::string Name(int k) {
  return "big-" + std::to_string(k);
}

// What Cut returns: blocks[i] is compiled from books[i], and `diagnostics` gathers the messages of
// parsing, cutting and compiling together.
struct Volumes {
  std::vector<BookModel> books;
  std::vector<Blocks> blocks;
  Diagnostics diagnostics;
};

Volumes Cut(const std::string& source) {
  Volumes v;
  const BookModel book = ParseBookSource(source, "big.book", v.diagnostics);
  v.books = CutIntoVolumes(book, Name, v.diagnostics);
  // On an error `blocks` stays empty, so a test must check `diagnostics` before it indexes them.
  if (v.diagnostics.HasErrors()) return v;
  for (const BookModel& b : v.books) v.blocks.push_back(CompileModel(b, v.diagnostics));
  return v;
}

TEST(Volumes, ThreeTimesTooLargeKeepsEveryLineOnceInOrder) {
  std::vector<std::string> text;
  const std::string source = Source(40, 36, text);
  // The failure expected here gets its own Diagnostics, apart from those of the cut below.
  Diagnostics whole;
  CompileModel(ParseBookSource(source, "big.book", whole), whole);
  ASSERT_TRUE(whole.HasErrors());  // not one book
  ASSERT_GT(source.size(), 3 * book::kTextSize);

  Volumes v = Cut(source);
  ASSERT_FALSE(v.diagnostics.HasErrors()) << v.diagnostics.ErrorText();
  const int n = static_cast<int>(v.books.size());
  // A lower bound, as the exact number depends on where the cuts fall.
  ASSERT_GE(n, 3);
  std::vector<std::string> lines;
  int sections = 0;
  for (int k = 1; k <= n; ++k) {
    Blocks& blocks = v.blocks[static_cast<std::size_t>(k - 1)];
    const book::BookImage image(blocks.header, blocks.text);
    SCOPED_TRACE(k);
    EXPECT_EQ(image.Title(), "Large");
    ASSERT_EQ(image.CreditCount(), 2);
    EXPECT_EQ(image.CreditLine(1), "by us");
    // The volume's credit comes after the source's own "by us".
    EXPECT_EQ(image.CreditLine(2), "Volume " + std::to_string(k) + " of " + std::to_string(n));
    // The closing line names the neighbours there are: volume 2 of 4 ends with "Volume 2 of 4;
    // before it: big-1; after it: big-3", while the first has no "before it" and the last no
    // "after it".
    std::string last = "Volume " + std::to_string(k) + " of " + std::to_string(n);
    if (k > 1) last += "; before it: " + Name(k - 1);
    if (k < n) last += "; after it: " + Name(k + 1);
    EXPECT_EQ(book::LineText(image, image.LineCount(), true), last);
    // Stops short of the last line, which is the closing note and not part of the source.
    for (int l = 1; l < image.LineCount(); ++l) lines.push_back(book::LineText(image, l, true));
    // Each section still starts at its own first line, now counted within the volume.
    for (int i = 1; i <= image.EntryCount(); ++i) {
      // Dropping the five characters of "Part " from "Part 12" leaves "12", so the section must
      // start with the word "w12x1x1".
      const std::string number = std::string(image.Entry(i)).substr(5);
      EXPECT_TRUE(
          book::LineText(image, image.SectionStart(i), true).starts_with("w" + number + "x1x1 "))
          << image.Entry(i);
    }
    sections += image.EntryCount();
  }
  // Comparing the joined volumes with the source's lines catches a loss, a repeat or a wrong
  // order, also across a cut.
  EXPECT_EQ(lines, text);
  // A section split over two volumes and listed in both would raise this sum.
  EXPECT_EQ(sections, 40);
}

TEST(Volumes, ABookThatFitsIsOneVolume) {
  std::vector<std::string> text;
  const Volumes v = Cut(Source(2, 3, text));
  ASSERT_EQ(v.books.size(), 1u);
  // Even a single volume gets the closing line, here without neighbours.
  EXPECT_EQ(v.books[0].lines.back().text.bytes, "Volume 1 of 1");
}

TEST(Volumes, ASectionTooLargeForAVolumeIsNamedAtItsHeading) {
  std::vector<std::string> text;
  // 500 lines of about 190 bytes make some 95,000 bytes, well over 64512. The small section after
  // it fits and must add no second error.
  const std::string source = Source(1, 500, text) + "@section Small\nsmall\n";
  const Volumes v = Cut(source);
  ASSERT_EQ(v.diagnostics.ErrorCount(), 1u) << v.diagnostics.ErrorText();
  const std::string error = v.diagnostics.Errors()[0].Text();
  EXPECT_TRUE(error.starts_with("big.book:4: this section does not fit in a volume of its own: "))
      << error;
  // The number of bytes in excess is left open; the limit is checked.
  EXPECT_NE(error.find(" text bytes over the 64512 a book holds"), std::string::npos) << error;
}

TEST(Volumes, LinesBeforeAnySectionTooLargeAreNamedAtTheFirst) {
  Diagnostics d;
  const std::string line(200, 'x');
  std::string source = "@title t\n";
  for (int i = 0; i < 400; ++i) source += line + "\n";
  CutIntoVolumes(ParseBookSource(source, "flat.book", d), Name, d);
  ASSERT_EQ(d.ErrorCount(), 1u);
  EXPECT_TRUE(d.Errors()[0].Text().starts_with(
      "flat.book:2: the lines before the first section do not fit in a volume of their own: "))
      << d.Errors()[0].Text();
}

TEST(Volumes, NeedRoomForTheirCredit) {
  std::string source;
  // Ten credits leave no place for the "Volume k of n" credit, so even this one-line book is
  // refused.
  for (int i = 0; i < 10; ++i) source += "@credit c\n";
  Diagnostics d;
  CutIntoVolumes(ParseBookSource(source + "x\n", "c.book", d), Name, d);
  ASSERT_EQ(d.ErrorCount(), 1u);
  EXPECT_EQ(d.Errors()[0].Text(),
            "c.book: volumes need a credit line of their own, and the book has 10 already");
}

TEST(JoinModels, SourcesFollowEachOtherAndKeepTheirNames) {
  Diagnostics d;
  std::vector<BookModel> parts;
  parts.push_back(ParseBookSource("@title One\n@section A\na\n", "a.book", d));
  parts.push_back(ParseBookSource(
      "@title Two\n@margin 2\n@section B\nb\n" + std::string(79, 'w') + "\n", "b.book", d));
  const BookModel book = JoinModels(std::move(parts), d);
  Blocks blocks = CompileModel(book, d);
  ASSERT_FALSE(d.HasErrors()) << d.ErrorText();
  const book::BookImage image(blocks.header, blocks.text);
  EXPECT_EQ(image.Title(), "One");
  ASSERT_EQ(image.EntryCount(), 2);
  EXPECT_EQ(image.SectionStart(2), 2);
  EXPECT_EQ(book::LineText(image, 2, true), "b");
  ASSERT_EQ(d.Warnings().size(), 2u);
  EXPECT_EQ(d.Warnings()[0].Text(),
            "b.book: sets its own title, margin; the book takes its settings from a.book, the "
            "first source, so these are left unused");
  // The first source's margin of 5 holds: the line of b.book is too wide with it.
  EXPECT_EQ(d.Warnings()[1].Text(),
            "b.book:5: line is 84 columns wide with the margin; the screen shows 80");
}

}  // namespace
}  // namespace bv::tools

namespace bv::tools {
namespace {

// A model made by another reader than the book source's may get its section table wrong; the
// image must still hold ascending starts inside the book.
TEST(CompileModel, RefusesSectionsOutOfOrderOrOutsideTheBook) {
  // The two section starts of a three-line book and the error they should give. Starts must rise
  // strictly and lie within 1 to 3: {2, 2} does not rise, and 0 and 4 lie outside.
  struct Case {
    int first, second;
    const char* error;  // "" for none
  };
  const Case cases[] = {
      {1, 3, ""},
      {2, 2, "m.md:9: section starts at line 2, not after the section before it within the book"},
      {0, 1, "m.md:7: section starts at line 0, not after the section before it within the book"},
      {1, 4, "m.md:9: section starts at line 4, not after the section before it within the book"},
  };
  for (const Case& c : cases) {
    BookModel book;
    book.files = {"m.md"};
    book.lines.resize(3);
    // 7 and 9 are the source lines the messages show, so they tell which of the two sections was
    // refused.
    book.sections = {Section{"a", c.first, 0, 7}, Section{"b", c.second, 0, 9}};
    Diagnostics d;
    CompileModel(book, d);
    // The whole text is compared, so "" demands no error and the other cases allow no second one.
    EXPECT_EQ(d.ErrorText(), c.error) << c.first << " " << c.second;
  }
}

}  // namespace
}  // namespace bv::tools
