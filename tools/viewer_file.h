// SPDX-License-Identifier: MIT
// The two blocks inside a viewer executable: each stands right after a marker of 16 bytes
// that occurs exactly once in the file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/block_marker.h"
#include "tools/book_compiler.h"

namespace bv::tools {

using Bytes = std::vector<std::uint8_t>;

Bytes ReadFileBytes(const std::filesystem::path& path);

// The blocks that `viewer` (the bytes of the file named `name`) carries.
Blocks ExtractBlocks(const Bytes& viewer, const std::string& name);

// Writes `blocks` over the ones `viewer` carries. Throws BookError when the blocks, with the
// bytes around them, would form a second marker.
void ReplaceBlocks(Bytes& viewer, const std::string& name, const Blocks& blocks);

// A C++ source defining the marked blocks, for building them into the viewer.
std::string EmbeddingSource(const Blocks& blocks);

}  // namespace bv::tools
