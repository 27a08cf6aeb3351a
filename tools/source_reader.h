// SPDX-License-Identifier: MIT
// Reading a book source with its size bounded: no book could come from a source of more than
// kMaxSourceBytes (a book holds 64512 bytes of packed text, its volumes together a few
// megabytes of the largest documents), so a larger one is refused at once, and a stream that
// never ends (/dev/zero) is read no further than that.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

namespace bv::tools {

inline constexpr std::size_t kMaxSourceBytes = std::size_t{64} << 20;

// The whole text of `path`; throws BookError naming the file when it cannot be read or is
// larger than `limit`.
std::string ReadSource(const std::filesystem::path& path, std::size_t limit = kMaxSourceBytes);

}  // namespace bv::tools
