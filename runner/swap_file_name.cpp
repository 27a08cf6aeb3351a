// SPDX-License-Identifier: MIT
#include "runner/swap_file_name.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <ctime>

#include "base/unique_fd.h"

namespace bv::runner {
namespace {

std::string SwapPath(const std::string& directory, char digit) {
  std::string leaf(kSwapTemplate);
  leaf[kSwapDigitAt] = digit;
  if (directory.empty()) return leaf;
  return directory.back() == '/' ? directory + leaf : directory + "/" + leaf;
}

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Nothing stands at `path`, or what stood there was a stale left-over and is gone now. A file
// that a live run holds locked is never touched, whatever its date; a stale one is removed while
// this search holds its lock, so that no run can take it up meanwhile.
bool IsFree(const std::string& path, CivilDate today) {
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0) return errno == ENOENT;
  const base::UniqueFd fd(open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (fd.get() >= 0) {
    if (flock(fd.get(), LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) return false;
    struct stat opened {};
    if (fstat(fd.get(), &opened) != 0 || !SameFile(opened, st)) return false;
  }
  if (!IsStaleSwapFile(FileDate(st.st_mtime), today)) return false;
  unlink(path.c_str());  // a failure leaves it there, and it then counts as taken
  return lstat(path.c_str(), &st) != 0 && errno == ENOENT;
}

}  // namespace

bool IsStaleSwapFile(CivilDate file, CivilDate today) {
  // Unsigned 16-bit, as the dates were once compared: day 1 and January never count as past.
  const auto day_before = static_cast<std::uint16_t>(today.day - 1);
  const auto month_before = static_cast<std::uint16_t>(today.month - 1);
  return day_before > static_cast<std::uint16_t>(file.day) ||
         month_before > static_cast<std::uint16_t>(file.month);
}

CivilDate FileDate(long long seconds_since_epoch) {
  const std::time_t t = static_cast<std::time_t>(seconds_since_epoch);
  std::tm tm{};
  localtime_r(&t, &tm);
  return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday};
}

CivilDate Today() {
  return FileDate(std::time(nullptr));
}

std::string ChooseSwapFileName(const std::string& directory, char& digit, CivilDate today) {
  if (digit < '1' || digit > '9') digit = '1';
  for (;;) {
    std::string path = SwapPath(directory, digit);
    if (IsFree(path, today)) return path;
    if (digit == '9') return {};
    ++digit;
  }
}

}  // namespace bv::runner
