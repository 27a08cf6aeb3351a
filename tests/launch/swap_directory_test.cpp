// SPDX-License-Identifier: MIT
#include "runner/swap_directory.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>

#include "tests/support/temp_dir.h"

namespace bv::runner {
namespace {

using testing::TempDir;

// Checks which directory is picked for swap files, with the environment handed in as a lookup
// function so that the real variables play no part. Settings keeps its own copy of the map inside
// the function it returns, and gives nullopt for a name that is not there, as for an unset
// variable. The tests lay out directories and links in a fresh temporary directory and compare the
// path that comes back.
Environment Settings(const std::map<std::string, std::string>& values) {
  return [values](const std::string& name) -> std::optional<std::string> {
    auto it = values.find(name);
    if (it == values.end()) return std::nullopt;
    return it->second;
  };
}

unsigned ModeOf(const std::string& p) {
  // lstat does not follow links, so a link found here would show its own mode and not that of its
  // target.
  struct stat st {};
  lstat(p.c_str(), &st);
  return st.st_mode & 07777;
}

TEST(ChooseSwapDirectory, TakesTheSettingsInOrderWhenPrivate) {
  TempDir t;
  const std::string mine = t.Dir("mine"), runtime = t.Dir("runtime");
  // chmod is not cut down by the umask, so both modes are exact.
  chmod(mine.c_str(), 0700);
  chmod(runtime.c_str(), 0700);
  EXPECT_EQ(
      ChooseSwapDirectory(Settings({{"BOOKVIEW_SWAPDIR", mine}, {"XDG_RUNTIME_DIR", runtime}})),
      mine);
  EXPECT_EQ(ChooseSwapDirectory(Settings({{"XDG_RUNTIME_DIR", runtime}})), runtime);
}

// Mode 0777 rules out the first setting and the link rules out the second, although its target is
// 0700. The choice then falls to TMPDIR.
TEST(ChooseSwapDirectory, PassesOverDirectoriesOthersCouldWriteOrReachThroughALink) {
  TempDir t;
  const std::string shared = t.Dir("shared"), runtime = t.Dir("runtime");
  chmod(shared.c_str(), 0777);
  chmod(runtime.c_str(), 0700);
  const std::string link = t / "link";
  ASSERT_EQ(symlink(runtime.c_str(), link.c_str()), 0);
  const std::string tmp = t.Dir("tmp");
  const std::string own = tmp + "/bookview-" + std::to_string(geteuid());
  EXPECT_EQ(ChooseSwapDirectory(Settings(
                {{"BOOKVIEW_SWAPDIR", shared}, {"XDG_RUNTIME_DIR", link}, {"TMPDIR", tmp}})),
            own);
}

TEST(ChooseSwapDirectory, CreatesItsOwnDirectoryUnderTmpdir) {
  TempDir t;
  const std::string own = t.Path() + "/bookview-" + std::to_string(geteuid());
  EXPECT_EQ(ChooseSwapDirectory(Settings({{"TMPDIR", t.Path()}})), own);
  EXPECT_EQ(ModeOf(own), 0700u);
}

// The link leads to a 0700 directory, yet the answer is an empty path and not a way through the
// link.
TEST(ChooseSwapDirectory, RefusesAPlantedLinkInPlaceOfItsOwnDirectory) {
  TempDir t;
  const std::string elsewhere = t.Dir("elsewhere");
  chmod(elsewhere.c_str(), 0700);
  const std::string tmp = t.Dir("tmp");
  const std::string own = tmp + "/bookview-" + std::to_string(geteuid());
  ASSERT_EQ(symlink(elsewhere.c_str(), own.c_str()), 0);
  EXPECT_EQ(ChooseSwapDirectory(Settings({{"TMPDIR", tmp}})), "");
}

}  // namespace
}  // namespace bv::runner
