// SPDX-License-Identifier: MIT
// The two markers of 16 bytes that a viewer's book blocks stand right after. A viewer may hold
// each exactly once, so nothing the book maker puts into a viewer may hold one.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "tools/book_compiler.h"

namespace bv::tools {

inline constexpr std::size_t kMarkerSize = 16;

// The markers, put together at run time so that the book maker's own executable does not
// hold them.
std::string HeaderMarker();
std::string TextMarker();

struct MarkerHit {
  std::size_t at = 0;  // offset of the marker's first byte
  std::string marker;
};

// The first place in `bytes` where either marker stands.
std::optional<MarkerHit> FindBlockMarker(std::string_view bytes);

// Throws BookError when either block holds a marker, naming the block by `header_name` or
// `text_name` (the file it came from) and the byte where the marker starts.
void RefuseMarkedBlocks(const Blocks& blocks, const std::string& header_name,
                        const std::string& text_name);

}  // namespace bv::tools
