// SPDX-License-Identifier: MIT
// Files dated on a chosen day, for the swap file name search and its stale rule.
#pragma once

#include <utime.h>

#include <ctime>
#include <string>

#include "runner/swap_file_name.h"

namespace bv::testing {

// Dates `path` at noon (local time) of `date` and returns it.
inline std::string Dated(const std::string& path, runner::CivilDate date) {
  std::tm tm{};
  tm.tm_year = date.year - 1900;
  tm.tm_mon = date.month - 1;
  tm.tm_mday = date.day;
  tm.tm_hour = 12;
  tm.tm_isdst = -1;
  const std::time_t when = std::mktime(&tm);
  const utimbuf times{when, when};
  utime(path.c_str(), &times);
  return path;
}

// Room for any region.
inline long long PlentyOfSpace(const std::string&) {
  return 1LL << 40;
}

}  // namespace bv::testing
