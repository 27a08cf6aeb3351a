// The viewer's own large memory: the writable copy of the book header and a copy of the text
// block on whole pages of their own, so that a swapped run can write them out and give the
// pages back to the system while the program runs.
#pragma once

#include <cstdint>
#include <span>

#include "book/image.h"
#include "launch/swap_region.h"

namespace bv::launch {

class BookArena {
 public:
  // Throws std::bad_alloc when the pages cannot be had.
  BookArena(std::span<const std::uint8_t, book::kHeaderSize> header,
            std::span<const std::uint8_t, book::kTextSize> text);

  book::BookImage Image();
  SwapRegion& Region() { return arena_; }

 private:
  PageArena arena_;
};

}  // namespace bv::launch
