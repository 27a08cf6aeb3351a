// SPDX-License-Identifier: MIT
#include "tools/stale_volumes.h"

#include <sys/stat.h>

#include <system_error>

#include "tools/book_error.h"
#include "tools/viewer_file.h"

namespace bv::tools {
namespace {

// Deletes numbered volumes that follow the set just written. RemoveStaleVolumes counts up from
// count + 1 and stops at the first name that is absent, that CarriesABook rejects or that cannot
// be removed, so files beyond a gap stay.
bool CarriesABook(const std::string& path) {
  struct stat st {};
  // lstat does not follow links, so a symbolic link is never taken for a volume, whatever it
  // points to.
  if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  try {
    ExtractBlocks(ReadFileBytes(path), path);
    return true;
  } catch (const BookError&) {
    return false;
  }
}

}  // namespace

void RemoveStaleVolumes(const std::string& out, std::size_t count, Diagnostics& diagnostics) {
  for (std::size_t k = count + 1;; ++k) {
    const std::string volume = out + "-" + std::to_string(k);
    std::error_code ec;
    // symlink_status makes a dangling link count as present, so it gets a warning.
    if (!std::filesystem::exists(std::filesystem::symlink_status(volume, ec))) return;
    const std::string after = "follows the " + std::to_string(count) + " volumes written";
    if (!CarriesABook(volume)) {
      diagnostics.Warning(volume, 0, after + " but holds no book; left as it is");
      return;
    }
    if (!std::filesystem::remove(volume, ec)) {
      diagnostics.Warning(volume, 0,
                          after +
                              ", a volume of an earlier run, and cannot be "
                              "removed: " +
                              ec.message());
      return;
    }
  }
}

}  // namespace bv::tools
