// SPDX-License-Identifier: MIT
#include "core/position_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "base/read_write_all.h"
#include "base/unique_fd.h"

namespace bv::core {

namespace {

// Far more than kMostBooks records take; what lies beyond is not read.
constexpr std::size_t kMostBytes = 1 << 16;

bool Absolute(const char* path) {
  return path != nullptr && path[0] == '/';
}

std::string DirectoryOf(const std::string& path) {
  return path.substr(0, path.rfind('/'));
}

// Every directory on the way that is missing, made for the user alone.
bool MakeDirectories(const std::string& dir) {
  for (std::size_t slash = dir.find('/', 1);; slash = dir.find('/', slash + 1)) {
    const std::string part = dir.substr(0, slash);
    if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    if (slash == std::string::npos) return true;
  }
}

// The file's records; none when it is missing, unreadable or no ordinary file (a named pipe
// would hold the viewer up).
std::vector<ReadingPosition> ReadPositions(const std::string& path) {
  const base::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  struct stat st {};
  if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return {};
  // As long as the file is (it may still grow or shrink while it is read).
  std::string text(std::min(static_cast<std::size_t>(st.st_size), kMostBytes), '\0');
  std::size_t got = 0;
  while (got < text.size()) {
    const ssize_t n = ::read(fd.get(), text.data() + got, text.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  text.resize(got);
  return ParsePositions(text);
}

// `text` in a new file beside `path`, renamed over it once it is whole.
void ReplaceFile(const std::string& path, std::string_view text) {
  std::string temporary = path + ".XXXXXX";
  base::UniqueFd fd(::mkostemp(temporary.data(), O_CLOEXEC));
  if (fd.get() < 0) return;
  const bool written = base::WriteAll(fd.get(), text) && fd.Close();
  if (!written || std::rename(temporary.c_str(), path.c_str()) != 0) {
    ::unlink(temporary.c_str());
  }
}

}  // namespace

std::optional<int> PositionFile::Load() const {
  return FindPosition(ReadPositions(path_), book_);
}

void PositionFile::Save(int line) const {
  if (!MakeDirectories(DirectoryOf(path_))) return;
  std::vector<ReadingPosition> positions = ReadPositions(path_);
  RecordPosition(positions, book_, line);
  ReplaceFile(path_, FormatPositions(positions));
}

std::optional<std::string> PositionFilePath(const char* resume, const char* state_home,
                                            const char* home) {
  if (resume != nullptr && std::string_view(resume) == "0") return std::nullopt;
  std::string dir;
  if (Absolute(state_home)) {
    dir = state_home;
  } else if (Absolute(home)) {
    dir = std::string(home) + "/.local/state";
  } else {
    return std::nullopt;
  }
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  return dir + "/bookview/positions";
}

std::optional<PositionFile> PositionFileFromEnvironment(const book::BookImage& book) {
  auto path = PositionFilePath(std::getenv("BOOKVIEW_RESUME"), std::getenv("XDG_STATE_HOME"),
                               std::getenv("HOME"));
  if (!path) return std::nullopt;
  return PositionFile(std::move(*path),
                      BookKey{std::string(book.Title()), TextChecksum(book.Text())});
}

}  // namespace bv::core
