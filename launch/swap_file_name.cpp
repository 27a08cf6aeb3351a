#include "launch/swap_file_name.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <ctime>

namespace bv::launch {
namespace {

std::string SwapPath(const std::string& directory, char digit) {
  std::string leaf(kSwapTemplate);
  leaf[kSwapDigitAt] = digit;
  if (directory.empty()) return leaf;
  return directory.back() == '/' ? directory + leaf : directory + "/" + leaf;
}

// Whether something of that name is there, and its date.
bool LookUp(const std::string& path, CivilDate& date) {
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0) return false;
  date = FileDate(st.st_mtime);
  return true;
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
    const std::string path = SwapPath(directory, digit);
    CivilDate date;
    bool taken = LookUp(path, date);
    if (taken && IsStaleSwapFile(date, today)) {
      unlink(path.c_str());  // a failure leaves it there, and it then counts as taken
      taken = LookUp(path, date);
    }
    if (!taken || digit == '9') break;
    ++digit;
    if (digit == '9') break;
  }
  return SwapPath(directory, digit);
}

}  // namespace bv::launch
