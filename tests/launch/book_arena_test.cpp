#include "launch/book_arena.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>

#include "tests/support/test_book.h"

namespace bv::launch {
namespace {

TEST(BookArena, HoldsAWritableCopyOfTheBookOnPagesOfItsOwn) {
  testing::TestBook tb;
  tb.Title("Arena").Line("First line");
  BookArena arena(tb.HeaderBytes(), tb.TextBytes());
  const book::BookImage image = arena.Image();
  EXPECT_EQ(image.Title(), "Arena");
  EXPECT_EQ(image.LineCount(), 1);
  EXPECT_EQ(image.Text()[0], 'F');

  image.SetColourScheme(7);  // the copy changes, the original does not
  EXPECT_EQ(image.ColourScheme(), 7);
  EXPECT_EQ(tb.Image().ColourScheme(), 0);

  SwapRegion& region = arena.Region();
  const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(region.Bytes().data()) % page, 0u);
  EXPECT_EQ(region.Bytes().size(), book::kHeaderSize + book::kTextSize);
  EXPECT_EQ(static_cast<const void*>(image.Header().data()),
            static_cast<const void*>(region.Bytes().data()));
}

}  // namespace
}  // namespace bv::launch
