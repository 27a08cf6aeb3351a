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

[[noreturn]] void Fail(const std::filesystem::path& path, const char* what, int error) {
  throw BookError(path.string() + ": " + what + ": " + std::strerror(error));
}

[[noreturn]] void TooLarge(const std::filesystem::path& path, std::size_t limit) {
  throw BookError(path.string() + ": larger than any book could come from (more than " +
                  std::to_string(limit >> 20) + " MB)");
}

}  // namespace

std::string ReadSource(const std::filesystem::path& path, std::size_t limit) {
  const base::UniqueFd in(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (in.get() < 0) Fail(path, "cannot open", errno);
  struct stat st {};
  if (::fstat(in.get(), &st) != 0) Fail(path, "cannot read", errno);
  if (S_ISDIR(st.st_mode)) Fail(path, "cannot read", EISDIR);
  if (S_ISREG(st.st_mode) && static_cast<std::size_t>(st.st_size) > limit) TooLarge(path, limit);
  std::string text;
  // A regular file is read in one go; a pipe or a device grows the text as it comes, never
  // past one block over the limit.
  constexpr std::size_t kBlock = 1 << 16;
  text.reserve((S_ISREG(st.st_mode) ? static_cast<std::size_t>(st.st_size) : 0) + kBlock);
  for (;;) {
    const std::size_t at = text.size();
    text.resize(at + kBlock);
    const ssize_t got = ::read(in.get(), text.data() + at, kBlock);
    if (got < 0 && errno == EINTR) {
      text.resize(at);
      continue;
    }
    if (got < 0) Fail(path, "cannot read", errno);
    text.resize(at + static_cast<std::size_t>(got));
    if (got == 0) return text;
    if (text.size() > limit) TooLarge(path, limit);
  }
}

}  // namespace bv::tools
