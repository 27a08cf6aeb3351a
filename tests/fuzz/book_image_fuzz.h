// SPDX-License-Identifier: MIT
// The fuzz body over book images, shared by the libFuzzer target and its seed test, and the
// image builder that the viewer session fuzzing shares too.
#pragma once

#include <cstddef>
#include <cstdint>

namespace bv::fuzz {

// Fills a header block and a text block (of exactly their sizes) from `data`.
//
// An input of at least the size of both blocks is a whole image (header, then text). A
// shorter input is packed into the end of a text block, and lines start at each of its first
// 512 offsets (so that those suffixes are decoded, running into the end of the block) and
// after each of its CRs; the header is the input repeated, with LineCount and LineIndex set
// for those lines and one more line whose offset lies past the block.
void BuildImage(const std::uint8_t* data, std::size_t size, std::uint8_t* header,
                std::uint8_t* text);

// Decodes every line of the image that BuildImage makes of `data`, every way the viewer does,
// and aborts when decoding misbehaves. Reads outside the blocks are caught by the address
// sanitizer, since the blocks live in heap blocks of exactly their size.
void DecodeImage(const std::uint8_t* data, std::size_t size);

}  // namespace bv::fuzz
