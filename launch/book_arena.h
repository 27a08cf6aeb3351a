// SPDX-License-Identifier: MIT
// The viewer's own large memory: the writable header and the text block on whole pages of
// their own, so that a swapped run can write them out and give the pages back to the system
// while the program runs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "book/image.h"
#include "runner/swap_region.h"

namespace bv::launch {

class BookArena {
 public:
  // Blocks that this program was loaded with are mapped privately from its file, so that
  // nothing is copied and only the pages the viewer reads come into memory; any others are
  // copied onto fresh pages. Throws std::bad_alloc when the pages cannot be had.
  BookArena(std::span<const std::uint8_t, book::kHeaderSize> header,
            std::span<const std::uint8_t, book::kTextSize> text);

  book::BookImage Image();
  runner::SwapRegion& Region() { return arena_; }

 private:
  bool MapFromProgramFile(std::span<const std::uint8_t, book::kHeaderSize> header,
                          std::span<const std::uint8_t, book::kTextSize> text);

  runner::PageArena arena_;
  std::size_t header_at_ = 0;  // where each block begins in the arena
  std::size_t text_at_ = book::kHeaderSize;
};

}  // namespace bv::launch
