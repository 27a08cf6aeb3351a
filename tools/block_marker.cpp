// SPDX-License-Identifier: MIT
#include "tools/block_marker.h"

#include <algorithm>

#include "tools/book_error.h"

namespace bv::tools {
namespace {

// Stored reversed: the markers must appear in no executable but the viewer.
std::string Unreversed(std::string s) {
  // The parameter is a copy, so it can be turned round in place.
  std::reverse(s.begin(), s.end());
  return s;
}

template <std::size_t N>
std::string_view View(const std::array<std::uint8_t, N>& block) {
  // The length is given outright, so zero bytes do not end the view. It copies nothing and holds
  // only as long as the block does.
  return {reinterpret_cast<const char*>(block.data()), N};
}

void RefuseMarked(std::string_view block, const std::string& name, const char* what) {
  if (const std::optional<MarkerHit> hit = FindBlockMarker(block)) {
    throw BookError(name + ": the " + what + " block holds the block marker \"" + hit->marker +
                    "\" at byte " + std::to_string(hit->at) +
                    "; a viewer carrying it could not find its book");
  }
}

}  // namespace

std::string HeaderMarker() {
  return Unreversed("~~daeh-weivkoob~");
}
std::string TextMarker() {
  return Unreversed("~~txet-weivkoob~");
}

// Both markers are searched for and the lower offset wins: with one at 500 and the other at 100,
// the hit is at 100. Empty input gives no hit.
std::optional<MarkerHit> FindBlockMarker(std::string_view bytes) {
  std::optional<MarkerHit> first;
  for (const std::string& marker : {HeaderMarker(), TextMarker()}) {
    const std::size_t at = bytes.find(marker);
    if (at != std::string_view::npos && (!first || at < first->at)) first = MarkerHit{at, marker};
  }
  return first;
}

void RefuseMarkedBlocks(const Blocks& blocks, const std::string& header_name,
                        const std::string& text_name) {
  // The header goes first, and its exception keeps the text block from being searched, so one call
  // reports one marker at most.
  RefuseMarked(View(blocks.header), header_name, "header");
  RefuseMarked(View(blocks.text), text_name, "text");
}

}  // namespace bv::tools
