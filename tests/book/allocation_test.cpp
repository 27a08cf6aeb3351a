// SPDX-License-Identifier: MIT
// Decoding allocates nothing per line: LineText into a reused buffer and the screen path
// leave the allocation count of the process unchanged. (Its own executable, since it
// links in the allocation counter, which replaces the global operator new.)
#include <gtest/gtest.h>

#include <string>

#include "book/decoder.h"
#include "tests/support/allocation_counter.h"
#include "tests/support/test_book.h"

namespace bv::book {
namespace {

TEST(Allocation, DecodingAllocatesNothingPerLine) {
  testing::TestBook book;
  book.Packed(true);
  for (int i = 0; i < 100; ++i) {
    book.Line("\x7F\x80 plain text with \x03switches\x04 and\ttabs -C- ~")
        .Line("\x01literal \xB3\xC4")
        .Line("\x1B\x1F\xC4\x50")
        .Line(std::string(300, '\x7F'));
  }
  const BookImage image = book.Image();
  std::string text;
  text.reserve(kMaxLineText);
  const long before = bv::testing::AllocationCount();
  long columns = 0;
  for (int i = 1; i <= image.LineCount(); ++i) {
    LineText(image, i, i % 2 == 0, text);
    const OpenedLine opened = OpenLine(image, i);
    std::size_t pos = opened.pos;
    RunState run;
    if (opened.flags.IsRunLine()) {
      while (ReadRun(image, pos, opened.flags.kind, 0x07, run)) columns += run.count;
    } else {
      while (NextItem(image, pos, opened.flags).kind != ItemKind::kEnd) ++columns;
    }
  }
  EXPECT_EQ(bv::testing::AllocationCount(), before);
  EXPECT_GT(columns, 0);
}

}  // namespace
}  // namespace bv::book
