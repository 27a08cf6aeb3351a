// The two blocks inside a viewer executable: each stands right after a marker of 16 bytes
// that occurs exactly once in the file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/book_compiler.h"

namespace bv::tools {

inline constexpr std::size_t kMarkerSize = 16;

// The markers, put together at run time so that the book maker's own executable does not
// hold them.
std::string HeaderMarker();
std::string TextMarker();

using Bytes = std::vector<std::uint8_t>;

Bytes ReadFileBytes(const std::filesystem::path& path);

// Writes `bytes` to a temporary file beside `path` and renames it into place, so that a
// failure leaves no partial file; `mode` gives the new file's permissions.
void WriteFileAtomically(const std::filesystem::path& path, const Bytes& bytes,
                         std::filesystem::perms mode);

// The blocks that `viewer` (the bytes of the file named `name`) carries.
Blocks ExtractBlocks(const Bytes& viewer, const std::string& name);

// Writes `blocks` over the ones `viewer` carries.
void ReplaceBlocks(Bytes& viewer, const std::string& name, const Blocks& blocks);

// A C++ source defining the marked blocks, for building them into the viewer.
std::string EmbeddingSource(const Blocks& blocks);

}  // namespace bv::tools
