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

// A viewer whose markers are found once, for the copies of it that carry books.
class ViewerTemplate {
 public:
  // Throws BookError when `viewer` does not hold each marker exactly once.
  ViewerTemplate(Bytes viewer, std::string name);
  // `out` := the viewer with `blocks`. Throws as ReplaceBlocks does.
  void CopyWith(const Blocks& blocks, Bytes& out) const;

 private:
  Bytes viewer_;
  std::string name_;
  std::size_t header_ = 0, text_ = 0;  // where the blocks begin
};

// A C++ source defining the marked blocks, for building them into the viewer.
std::string EmbeddingSource(const Blocks& blocks);

}  // namespace bv::tools
