// SPDX-License-Identifier: MIT
// Reading a book source with its size bounded: no book could come from a source of more than
// kMaxSourceBytes (a book holds 64512 bytes of packed text, its volumes together a few
// megabytes of the largest documents), so a larger one is refused at once, and a stream that
// never ends (/dev/zero) is read no further than that.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

namespace bv::tools {

inline constexpr std::size_t kMaxSourceBytes = std::size_t{64} << 20;

// The whole of `path`, as text or as bytes; throws BookError naming the file when it cannot be
// read or is larger than `limit`. A regular file is read in one go, a pipe or a device as it
// comes, never past one block over the limit.
template <typename Buffer>
Buffer ReadWhole(const std::filesystem::path& path, std::size_t limit);
extern template std::string ReadWhole(const std::filesystem::path&, std::size_t);
extern template std::vector<std::uint8_t> ReadWhole(const std::filesystem::path&, std::size_t);

// The text of a book source.
inline std::string ReadSource(const std::filesystem::path& path,
                              std::size_t limit = kMaxSourceBytes) {
  return ReadWhole<std::string>(path, limit);
}

}  // namespace bv::tools
