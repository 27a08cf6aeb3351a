// SPDX-License-Identifier: MIT
#include "tools/source_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "base/unique_fd.h"
#include "tools/book_error.h"

namespace bv::tools {
namespace {

// Reads a file, pipe or device whole into memory under a size limit. ReadWhole refuses a directory
// or an oversized regular file before reading, then appends blocks until a read returns 0.
// Failures leave through Fail or TooLarge as a BookError that starts with the path.
[[noreturn]] void Fail(const std::filesystem::path& path, const char* what, int error) {
  throw BookError(path.string() + ": " + what + ": " + std::strerror(error));
}

[[noreturn]] void TooLarge(const std::filesystem::path& path, std::size_t limit) {
  throw BookError(path.string() + ": larger than any book could come from (more than " +
                  std::to_string(limit >> 20) + " MB)");
}

}  // namespace

template <typename Buffer>
Buffer ReadWhole(const std::filesystem::path& path, std::size_t limit) {
  const base::UniqueFd in(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (in.get() < 0) Fail(path, "cannot open", errno);
  struct stat st {};
  if (::fstat(in.get(), &st) != 0) Fail(path, "cannot read", errno);
  if (S_ISDIR(st.st_mode)) Fail(path, "cannot read", EISDIR);
  // A size of 0 proves nothing, as files in /proc report it too, so such a file is read in blocks.
  const bool regular = S_ISREG(st.st_mode) && st.st_size > 0;
  if (regular && static_cast<std::size_t>(st.st_size) > limit) TooLarge(path, limit);
  // A regular file in one read of its size and one more that finds its end; anything else, or
  // a file that grows meanwhile, in blocks.
  constexpr std::size_t kBlock = 1 << 16;
  // The extra byte shows growth: a file of 1000 bytes is asked for 1001, gives 1000, and the next
  // read returns 0.
  std::size_t block = regular ? static_cast<std::size_t>(st.st_size) + 1 : kBlock;
  Buffer data;
  for (;;) {
    const std::size_t at = data.size();
    data.resize(at + block);
    const ssize_t got = ::read(in.get(), data.data() + at, block);
    if (got < 0 && errno == EINTR) {
      // Drops the unfilled room, because the next pass takes data.size() as its write position.
      data.resize(at);
      continue;
    }
    if (got < 0) Fail(path, "cannot read", errno);
    data.resize(at + static_cast<std::size_t>(got));
    if (got == 0) return data;
    // Needed even after the check on st_size, which says nothing about a pipe or a file that
    // grows.
    if (data.size() > limit) TooLarge(path, limit);
    block = std::max(block, kBlock);
  }
}

// The template's body is visible only here, so another Buffer type needs a line here and an extern
// one in the header.
template std::string ReadWhole(const std::filesystem::path&, std::size_t);
template std::vector<std::uint8_t> ReadWhole(const std::filesystem::path&, std::size_t);

}  // namespace bv::tools
