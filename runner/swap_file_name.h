// SPDX-License-Identifier: MIT
// The swap file's name: "lxswap1.$$$" in the swap directory, its digit raised past files that
// other viewers hold or left behind, and left-over files deleted once they count as stale.
#pragma once

#include <string>
#include <string_view>

namespace bv::runner {

inline constexpr std::string_view kSwapTemplate = "lxswap1.$$$";
inline constexpr std::size_t kSwapDigitAt = 6;

struct CivilDate {
  int year = 1980;
  int month = 1;  // 1..12
  int day = 1;    // 1..31
};

// Left over by a viewer that ended during a run: today's day minus one is above the file's day,
// or today's month minus one is above the file's month. The year does not count.
bool IsStaleSwapFile(CivilDate file, CivilDate today);

// The local date of a file's modification time.
CivilDate FileDate(long long seconds_since_epoch);
CivilDate Today();

// Looks for the swap file names from `digit` on and returns the full name of the first free
// one; `digit` ('1'..'9') is raised past names that are taken and is never lowered. A file that
// another run holds locked is taken whatever its date; an unlocked stale file is deleted, and one
// that cannot be deleted counts as taken. Empty when every name up to 9 is taken.
std::string ChooseSwapFileName(const std::string& directory, char& digit, CivilDate today);

}  // namespace bv::runner
