// SPDX-License-Identifier: MIT
// A full text block of packed English lines, with the other kinds of line mixed in, for the
// decoding benchmarks and the allocation test.
#pragma once

#include "book/image.h"

namespace bv::bench {

struct FullBook {
  book::HeaderBlock header{};
  book::TextBlock text{};
  book::BookImage Image() { return book::BookImage(header, text); }
};

// Fills all 64512 bytes of the text block (or as near as whole lines come).
void FillBook(FullBook& book);

}  // namespace bv::bench
