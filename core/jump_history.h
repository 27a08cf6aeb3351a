// SPDX-License-Identifier: MIT
// Where the reader was before each jump (a menu choice, a search hit, the first or the last
// page), so that Backspace can go back. Only the newest few are kept: the oldest falls off.
#pragma once

#include <cstddef>
#include <deque>
#include <optional>

namespace bv::core {

class JumpHistory {
 public:
  static constexpr std::size_t kDepth = 16;

  void Remember(int first_line) {
    if (lines_.size() == kDepth) lines_.pop_front();
    lines_.push_back(first_line);
  }
  std::optional<int> TakeLast() {
    if (lines_.empty()) return std::nullopt;
    const int line = lines_.back();
    lines_.pop_back();
    return line;
  }
  std::size_t Size() const { return lines_.size(); }

 private:
  std::deque<int> lines_;
};

}  // namespace bv::core
