// SPDX-License-Identifier: MIT
#include "data/embedded_book.h"

#include <cstddef>

namespace bv::data {
namespace generated {
// Defined in the source that mkbook generates from the default book: a 16-byte marker, then
// the block.
extern const std::uint8_t kMarkedHeader[];
extern const std::uint8_t kMarkedText[];
}  // namespace generated

namespace {

constexpr std::size_t kMarkerSize = 16;

// The blocks are patched in the executable file after the build, so the optimiser must not
// see through this pointer and fold the bytes it knows into the code.
const std::uint8_t* Laundered(const std::uint8_t* p) {
  asm volatile("" : "+r"(p));
  return p;
}

}  // namespace

std::span<const std::uint8_t, book::kHeaderSize> EmbeddedHeader() {
  return std::span<const std::uint8_t, book::kHeaderSize>(
      Laundered(generated::kMarkedHeader + kMarkerSize), book::kHeaderSize);
}

std::span<const std::uint8_t, book::kTextSize> EmbeddedText() {
  return std::span<const std::uint8_t, book::kTextSize>(
      Laundered(generated::kMarkedText + kMarkerSize), book::kTextSize);
}

}  // namespace bv::data
