// SPDX-License-Identifier: MIT
#include "runner/swap_directory.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "base/unique_fd.h"

namespace bv::runner {

// Picks the first candidate directory that passes a test of owner and mode, and returns an empty
// string when none does. ChooseSwapDirectory gathers the candidates in order of preference, and
// IsPrivateDirectory judges each through one open descriptor, so that type, owner and mode all
// belong to the same directory.
bool IsPrivateDirectory(const std::string& dir) {
  if (dir.empty()) return false;
  const base::UniqueFd fd(open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (fd.get() < 0) return false;
  struct stat st {};
  return fstat(fd.get(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid() &&
         (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

std::string ChooseSwapDirectory(const Environment& env) {
  std::vector<std::string> candidates;
  for (const char* name : {"BOOKVIEW_SWAPDIR", "XDG_RUNTIME_DIR"}) {
    if (std::optional<std::string> value = env(name); value && !value->empty())
      candidates.push_back(*value);
  }
  std::string tmp = env("TMPDIR").value_or("");
  if (tmp.empty()) tmp = "/tmp";
  const std::string own = tmp + "/bookview-" + std::to_string(geteuid());
  // The result is not needed: a directory that could not be made fails to open in the check and is
  // passed over.
  mkdir(own.c_str(), 0700);  // an existing one is checked like any other candidate
  candidates.push_back(own);

  for (const std::string& dir : candidates)
    if (IsPrivateDirectory(dir)) return dir;
  return {};
}

}  // namespace bv::runner
