// SPDX-License-Identifier: MIT
#include "book/plain_run.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace bv::book {
namespace {

bool Plain(int byte) {
  return byte >= 0x20 && byte <= 0x7D;
}

// Every byte value at every place of stretches that end inside and outside the sixteen- and
// eight-byte steps; the vector is exactly as long as the stretch, so a read past it shows under
// ASan.
TEST(PlainRunLength, StopsAtTheFirstByteOutsideThePrintableRange) {
  for (std::size_t size = 1; size <= 35; ++size) {
    for (std::size_t at = 0; at < size; ++at) {
      for (int byte = 0; byte < 256; ++byte) {
        std::vector<std::uint8_t> bytes(size, 'a');
        bytes[at] = static_cast<std::uint8_t>(byte);
        const std::size_t expected = Plain(byte) ? size : at;
        ASSERT_EQ(PlainRunLength(bytes), expected)
            << "size " << size << " at " << at << " byte " << byte;
      }
    }
  }
}

TEST(PlainRunLength, EmptyAndFirstAndLastOfTheRange) {
  EXPECT_EQ(PlainRunLength({}), 0u);
  const std::vector<std::uint8_t> edges = {0x20, 0x7D, 0x20, 0x7D, 0x20, 0x7D, 0x20, 0x7D, 0x20};
  EXPECT_EQ(PlainRunLength(edges), edges.size());
}

}  // namespace
}  // namespace bv::book
