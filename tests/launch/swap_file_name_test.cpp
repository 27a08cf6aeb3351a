// SPDX-License-Identifier: MIT
#include "runner/swap_file_name.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>

#include "base/unique_fd.h"
#include "tests/launch/dated_file.h"
#include "tests/support/temp_dir.h"

namespace bv::runner {
namespace {

using testing::Dated;
using testing::TempDir;

// Checks when a leftover swap file counts as stale, and how a name is picked in a directory that
// already holds some. The first part is a plain table of date pairs. The second plants dated
// files, some of them locked, and follows the digit that the caller passes in and gets back: it is
// both where the search starts and where it ended.
struct StaleCase {
  CivilDate file;
  CivilDate today;
  bool stale;
};

TEST(IsStaleSwapFile, FollowsTheDayAndMonthRule) {
  // The table fits one reading: stale when the file's day plus one is below today's day, or its
  // month plus one is below today's month. 13 June on 15 June gives 14 < 15, stale; 14 June gives
  // 15 < 15, not stale.
  const StaleCase cases[] = {
      {{2026, 6, 13}, {2026, 6, 15}, true},
      {{2026, 6, 14}, {2026, 6, 15}, false},
      {{2026, 6, 15}, {2026, 6, 15}, false},
      {{2026, 3, 28}, {2026, 5, 2}, true},     // two months back, whatever the day
      {{2026, 4, 30}, {2026, 5, 2}, false},    // one month back and a later day: not yet
      {{2025, 12, 20}, {2026, 1, 21}, false},  // January: the month never counts
      {{2025, 12, 20}, {2026, 1, 22}, true},
      {{2026, 5, 31}, {2026, 6, 1}, false},   // the first of a month: the day never counts
      {{2020, 6, 15}, {2026, 6, 15}, false},  // the year is not compared
      {{2026, 12, 1}, {2026, 6, 15}, true},   // a later month, an earlier day
  };
  for (const StaleCase& c : cases)
    EXPECT_EQ(IsStaleSwapFile(c.file, c.today), c.stale)
        << c.file.month << "/" << c.file.day << " on " << c.today.month << "/" << c.today.day;
}

class ChooseSwapFileNameTest : public ::testing::Test {
 protected:
  std::string Leftover(char digit, CivilDate date) { return Dated(dir_.File(Leaf(digit)), date); }
  static std::string Leaf(char digit) {
    std::string leaf(kSwapTemplate);
    leaf[kSwapDigitAt] = digit;
    return leaf;
  }

  TempDir dir_;
  // On today_ a file of written_ is one day old and still holds its name; on later_ it is two
  // months back and stale.
  const CivilDate written_{2026, 1, 10};
  const CivilDate today_{2026, 1, 11};
  const CivilDate later_{2026, 3, 15};
};

TEST_F(ChooseSwapFileNameTest, UsesTheFirstFreeDigitAndKeepsIt) {
  Leftover('1', written_);
  Leftover('2', written_);
  char digit = '1';
  EXPECT_EQ(ChooseSwapFileName(dir_.Path(), digit, today_), dir_ / Leaf('3'));
  EXPECT_EQ(digit, '3');
  // The next run starts looking at 3 and never goes back down.
  std::filesystem::remove(dir_ / Leaf('1'));
  EXPECT_EQ(ChooseSwapFileName(dir_.Path(), digit, today_), dir_ / Leaf('3'));
}

TEST_F(ChooseSwapFileNameTest, DeletesAStaleFileAndUsesItsName) {
  const std::string old = Leftover('1', written_);
  char digit = '1';
  EXPECT_EQ(ChooseSwapFileName(dir_.Path(), digit, later_), old);
  EXPECT_EQ(digit, '1');
  EXPECT_FALSE(std::filesystem::exists(old));
}

TEST_F(ChooseSwapFileNameTest, TakesAStaleNameThatCannotBeDeletedAsTaken) {
  Dated(dir_.Dir(Leaf('1')), written_);  // a directory cannot be unlinked
  // The search passes over the directory and goes on to 2.
  char digit = '1';
  EXPECT_EQ(ChooseSwapFileName(dir_.Path(), digit, later_), dir_ / Leaf('2'));
}

TEST_F(ChooseSwapFileNameTest, NineIsLookedAtLikeAnyOtherAndNothingIsTakenWhenAllAreInUse) {
  for (char d = '1'; d <= '8'; ++d) Leftover(d, written_);
  char digit = '1';
  EXPECT_EQ(ChooseSwapFileName(dir_.Path(), digit, today_), dir_ / Leaf('9'));
  const std::string ninth = dir_.File(Leaf('9'), "another viewer's memory");
  // The digit is already 9, so this search starts at the last name, finds it taken and gives back
  // an empty path.
  EXPECT_EQ(ChooseSwapFileName(dir_.Path(), digit, today_), "");
  EXPECT_EQ(digit, '9');
  EXPECT_EQ(testing::ReadAll(ninth), "another viewer's memory");
}

// What another viewer's live file looks like: locked for as long as its run lasts.
base::UniqueFd Lock(const std::string& path) {
  // flock belongs to the open file, not to the process, so this lock also stands against another
  // open of the same path made by this test. It lasts until the returned descriptor is closed.
  base::UniqueFd fd(open(path.c_str(), O_RDONLY | O_CLOEXEC));
  EXPECT_EQ(flock(fd.get(), LOCK_EX | LOCK_NB), 0) << path;
  return fd;
}

TEST_F(ChooseSwapFileNameTest, NeverTouchesALockedFileAndSkipsOnesThatNeverGoStale) {
  // On this date 31 December, 30 November and 30 December fail both halves of the stale rule: no
  // day lies two past the 30th and no month two past November.
  const CivilDate today{2026, 6, 15};
  struct Case {
    const char* what;
    CivilDate date;
    bool locked;
    bool removed;
  } cases[] = {
      {"stale", {2026, 3, 1}, false, true},
      {"stale, locked", {2026, 3, 1}, true, false},
      {"stale by its day, locked", {2026, 6, 2}, true, false},
      {"31 December, locked", {2025, 12, 31}, true, false},
      {"31 December", {2025, 12, 31}, false, false},
      {"30 November", {2025, 11, 30}, false, false},
      {"30 December", {2025, 12, 30}, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string file = dir_.File(Leaf('1'), "live");
    Dated(file, c.date);
    // Declared outside the if so that the lock is held through the checks and dropped at the end
    // of the round.
    base::UniqueFd lock;
    if (c.locked) lock = Lock(file);
    char digit = '1';
    EXPECT_EQ(ChooseSwapFileName(dir_.Path(), digit, today), dir_ / Leaf(c.removed ? '1' : '2'));
    EXPECT_EQ(std::filesystem::exists(file), !c.removed);
    if (!c.removed) {
      EXPECT_EQ(testing::ReadAll(file), "live");
    }
    // remove does not fail on a file that is already gone, so this serves both outcomes and frees
    // the name for the next case.
    std::filesystem::remove(file);
  }
}

}  // namespace
}  // namespace bv::runner
