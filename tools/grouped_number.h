// SPDX-License-Identifier: MIT
// A count as the messages write it, with a comma between groups of three digits: 64,512.
#pragma once

#include <cstddef>
#include <string>

namespace bv::tools {

inline std::string Grouped(std::size_t n) {
  const std::string digits = std::to_string(n);
  std::string out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

}  // namespace bv::tools
