// SPDX-License-Identifier: MIT
#include "tools/run_line.h"

#include <algorithm>

#include "book/image.h"

namespace bv::tools {

// Works in two passes: the runs become a flat list of fields (attribute if given, character,
// count), and the fields become bytes behind a start byte. A run of 300 is stored as 255 and 45; a
// count of 0 stores nothing.
std::string EncodeRunLine(const std::vector<Run>& runs, std::optional<std::uint8_t> attr) {
  std::vector<std::uint8_t> fields;
  for (const Run& run : runs) {
    for (int left = run.count; left > 0;) {
      const int n = std::min(left, 255);
      if (attr) fields.push_back(*attr);
      fields.push_back(run.ch);
      fields.push_back(static_cast<std::uint8_t>(n));
      left -= n;
    }
  }

  // Written back to front, so that each field knows the byte that follows it.
  using book::NulEscape;
  std::string tail;
  for (std::size_t i = fields.size(); i-- > 0;) {
    const std::uint8_t v = fields[i];
    // With fields 0 and 9, the 9 becomes an escape that begins with 00h, so the 0 is escaped too.
    const bool zero_before_nul = v == 0 && !tail.empty() && tail.front() == '\0';
    if (NulEscape::Needed(v) || zero_before_nul) {
      tail.insert(tail.begin(), {'\0', '\0', static_cast<char>(NulEscape::Digit(v))});
    } else {
      tail.insert(tail.begin(), static_cast<char>(v));
    }
  }
  const char start = static_cast<char>(attr ? book::kEscRunStart : book::kNulRunStart);
  return start + tail;
}

}  // namespace bv::tools
