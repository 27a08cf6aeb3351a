// SPDX-License-Identifier: MIT
// Images that break the format's rules: decoding stays inside the two blocks (the blocks are
// copied into exactly-sized heap blocks so that the sanitizer sees any stray read) and shows
// what the rules in decoder.h and image.h say.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "book/decoder.h"
#include "tests/support/test_book.h"

namespace bv::book {
namespace {

using testing::TestBook;

class HeapImage {
 public:
  explicit HeapImage(TestBook& book)
      : header_(std::make_unique<std::uint8_t[]>(kHeaderSize)),
        text_(std::make_unique<std::uint8_t[]>(kTextSize)) {
    std::copy(book.HeaderBytes().begin(), book.HeaderBytes().end(), header_.get());
    std::copy(book.TextBytes().begin(), book.TextBytes().end(), text_.get());
  }
  BookImage Image() const {
    return BookImage(std::span<std::uint8_t, kHeaderSize>(header_.get(), kHeaderSize),
                     std::span<const std::uint8_t, kTextSize>(text_.get(), kTextSize));
  }

 private:
  std::unique_ptr<std::uint8_t[]> header_;
  std::unique_ptr<std::uint8_t[]> text_;
};

// Decodes line i every way the viewer does and returns its plain text.
std::string DecodeEveryWay(const BookImage& image, int line) {
  const OpenedLine opened = OpenLine(image, line);
  std::size_t pos = opened.pos;
  if (opened.flags.IsRunLine()) {
    RunState run;
    while (ReadRun(image, pos, opened.flags.kind, 0x07, run)) {
    }
  } else {
    while (NextItem(image, pos, opened.flags).kind != ItemKind::kEnd) {
    }
  }
  EXPECT_EQ(ByteAt(image, pos), kCR);
  LineText(image, line, false);
  return LineText(image, line, true);
}

TEST(Malformed, CountsPastCapacityAreClamped) {
  TestBook book;
  book.Set(offset::kHeadingCount, 9)
      .Set(offset::kEntryCount, 200)
      .Set(offset::kSectionCount, 255)
      .Set(offset::kCreditCount, 99)
      .SetWord(offset::kLineCount, 0xFFFF)
      .Set(offset::kTitle, 255)
      .Set(offset::kCreditLines + std::size_t{59} * 9,
           255);  // credit 10, the last field before the end
  HeapImage heap(book);
  const BookImage image = heap.Image();
  EXPECT_EQ(image.HeadingCount(), kMaxHeadings);
  EXPECT_EQ(image.EntryCount(), kMaxEntries);
  EXPECT_EQ(image.SectionCount(), kMaxSections);
  EXPECT_EQ(image.CreditCount(), kMaxCredits);
  EXPECT_EQ(image.LineCount(), kMaxLines);
  EXPECT_EQ(image.Title().size(), static_cast<std::size_t>(kMaxTitle));
  EXPECT_EQ(image.CreditLine(10).size(), static_cast<std::size_t>(kMaxCreditLength));
  EXPECT_EQ(image.Entry(kMaxEntries + 1), "");
  EXPECT_EQ(image.Heading(0), "");
  EXPECT_EQ(image.CreditLine(11), "");
  EXPECT_EQ(image.SectionStart(kMaxSections + 1), 0);
  EXPECT_EQ(image.LineIndex(kMaxLines + 1), kTextSize);
  image.SetEntry(kMaxEntries + 1, "ignored");
  for (int i = 1; i <= image.LineCount(); ++i) DecodeEveryWay(image, i);
  EXPECT_EQ(LineText(image, kMaxLines + 1, true), "");
}

TEST(Malformed, OffsetsOutsideTheBlockAreEmptyLines) {
  TestBook book;
  book.Line("fine").Line("moved").Line("also moved");
  book.SetWord(offset::kLineIndex + 2, kTextSize).SetWord(offset::kLineIndex + 4, 0xFFFF);
  HeapImage heap(book);
  const BookImage image = heap.Image();
  EXPECT_EQ(DecodeEveryWay(image, 1), "fine");
  EXPECT_EQ(DecodeEveryWay(image, 2), "");
  EXPECT_EQ(DecodeEveryWay(image, 3), "");
}

// A line whose CR never comes ends at the end of the block, for each line kind.
TEST(Malformed, NoCrBeforeBlockEnd) {
  using namespace std::string_literals;
  struct Case {
    std::string tail;
    std::string expected;
  };
  const Case cases[] = {
      {"abc", "abc"},
      {"[Xab", "[Xab"},
      {"-C", "-C"},
      {"\x1B\x07x", ""},
      {"\x1B\x07x\x02\x00"s, "xx"},
      {"\x00x\x02\x00\x00"s, "xx"},
  };
  for (const Case& c : cases) {
    TestBook book;
    const std::string& tail = c.tail;
    std::fill(book.TextBytes().begin(), book.TextBytes().end(), 'z');
    std::copy(tail.begin(), tail.end(), book.TextBytes().end() - static_cast<long>(tail.size()));
    book.SetWord(offset::kLineCount, 1)
        .SetWord(offset::kLineIndex, static_cast<int>(kTextSize - tail.size()));
    for (const bool packed : {false, true}) {
      book.Packed(packed);
      HeapImage heap(book);
      EXPECT_EQ(DecodeEveryWay(heap.Image(), 1), c.expected) << c.tail;
    }
  }
}

// A text block of nothing but run-line bytes and escapes, with every line starting at a
// different offset, exercises the field reader at every alignment against the block's end.
TEST(Malformed, RunBytesToTheEnd) {
  TestBook book;
  for (std::size_t i = 0; i < kTextSize; ++i) {
    book.TextBytes()[i] = static_cast<std::uint8_t>(i % 3 == 0 ? 0x1B : 0x00);
  }
  book.SetWord(offset::kLineCount, kMaxLines);
  for (int i = 1; i <= kMaxLines; ++i) {
    book.SetWord(offset::kLineCount + 2 * static_cast<std::size_t>(i),
                 static_cast<int>(kTextSize) - 1 - (i % 40));
  }
  HeapImage heap(book);
  for (int i = 1; i <= 80; ++i) DecodeEveryWay(heap.Image(), i);
}

}  // namespace
}  // namespace bv::book
