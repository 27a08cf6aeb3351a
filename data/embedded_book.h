// SPDX-License-Identifier: MIT
// The book built into this program: both blocks, each behind its marker in the program image
// so that mkbook can give a copy of the program another book.
#pragma once

#include <cstdint>
#include <span>

#include "book/image.h"

namespace bv::data {

// Read-only; the viewer copies the header into a writable block of its own.
std::span<const std::uint8_t, book::kHeaderSize> EmbeddedHeader();
std::span<const std::uint8_t, book::kTextSize> EmbeddedText();

}  // namespace bv::data
