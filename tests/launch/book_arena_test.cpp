// SPDX-License-Identifier: MIT
#include "launch/book_arena.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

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

  runner::SwapRegion& region = arena.Region();
  const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(region.Bytes().data()) % page, 0u);
  EXPECT_EQ(region.Bytes().size(), book::kHeaderSize + book::kTextSize);
  EXPECT_EQ(static_cast<const void*>(image.Header().data()),
            static_cast<const void*>(region.Bytes().data()));
}

// Blocks that this test program is loaded with, as the viewer's own book is: 100 bytes past
// a page boundary, filled with a pattern that no zeroed or wrongly placed page shows.
struct LoadedBlocks {
  std::uint8_t lead[100];
  std::array<std::uint8_t, book::kHeaderSize> header;
  std::array<std::uint8_t, book::kTextSize> text;
};
alignas(65536) constexpr LoadedBlocks kLoaded = [] {
  LoadedBlocks b{};
  for (std::size_t i = 0; i < b.header.size(); ++i)
    b.header[i] = static_cast<std::uint8_t>(i % 251 + 1);
  for (std::size_t i = 0; i < b.text.size(); ++i)
    b.text[i] = static_cast<std::uint8_t>(i % 241 + 2);
  return b;
}();

TEST(BookArena, MapsTheProgramsOwnBlocksFromItsFileWithoutTouchingThem) {
  BookArena arena(kLoaded.header, kLoaded.text);
  const book::BookImage image = arena.Image();
  // Mapped, not copied: the blocks keep their place within their pages.
  runner::SwapRegion& region = arena.Region();
  const auto* start = reinterpret_cast<const std::uint8_t*>(region.Bytes().data());
  EXPECT_EQ(image.Header().data() - start, 100);
  EXPECT_NE(image.Header().data(), kLoaded.header.data());
  EXPECT_TRUE(std::ranges::equal(image.Header(), kLoaded.header));
  EXPECT_TRUE(std::ranges::equal(image.Text(), kLoaded.text));

  image.Header()[0] = 0;  // the arena's pages change, the loaded ones do not
  EXPECT_EQ(kLoaded.header[0], 1);
  const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(start) % page, 0u);
  EXPECT_EQ(region.Bytes().size(), 100 + book::kHeaderSize + book::kTextSize);
}

// A swapped run: the bytes written out, the pages given back, fresh ones at the same place
// and the bytes read in again.
TEST(BookArena, MappedBlocksSurviveGivingThePagesBack) {
  BookArena arena(kLoaded.header, kLoaded.text);
  book::BookImage image = arena.Image();
  image.SetColourScheme(7);
  runner::SwapRegion& region = arena.Region();
  const std::vector<std::byte> saved(region.Bytes().begin(), region.Bytes().end());
  ASSERT_TRUE(region.GiveBack());
  ASSERT_TRUE(region.TakeBack());
  std::memcpy(region.Bytes().data(), saved.data(), saved.size());
  image = arena.Image();
  EXPECT_EQ(image.ColourScheme(), 7);
  EXPECT_TRUE(std::ranges::equal(image.Text(), kLoaded.text));
}

}  // namespace
}  // namespace bv::launch
