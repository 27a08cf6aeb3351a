// SPDX-License-Identifier: MIT
// Packing of ordinary lines with the fragment table.
#pragma once

#include <string>

#include "tools/source_text.h"

namespace bv::tools {

// The fewest bytes that store `text` in a packed book: runs of packable characters are
// replaced by fragment codes where that saves bytes (an optimal parse), everything else is
// kept. The first `keep` bytes (a line prefix, which is recognised by its raw bytes) are kept
// as they are.
std::string PackText(const MarkedText& text, std::size_t keep);

}  // namespace bv::tools
