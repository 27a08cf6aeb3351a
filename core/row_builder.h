// SPDX-License-Identifier: MIT
// One screen row put together cell by cell and then written with as few FastWrite calls as
// it has runs of one attribute.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>

#include "console/cell.h"
#include "console/console.h"

namespace bv::viewer {

class RowBuilder {
 public:
  static constexpr int kColumns = console::kColumns;

  // Writes `count` copies of ch from column col; columns outside 1..80 are dropped.
  void Fill(int col, int count, std::uint8_t ch, std::uint8_t attr) {
    const int first = std::max(col, 1);
    const int last = std::min(col + count - 1, kColumns);
    if (first > last) return;
    const auto at = static_cast<std::size_t>(first - 1);
    const auto n = static_cast<std::size_t>(last - first + 1);
    std::fill_n(chars_.begin() + at, n, static_cast<char>(ch));
    std::fill_n(attrs_.begin() + at, n, attr);
    if (n == chars_.size()) {
      only_attr_ = attr;
      one_attr_ = true;
    } else {
      Track(attr);
    }
  }
  void Write(int col, std::string_view s, std::uint8_t attr) {
    if (col < 1) {
      const auto skip = static_cast<std::size_t>(1 - col);
      if (skip >= s.size()) return;
      s.remove_prefix(skip);
      col = 1;
    }
    if (col > kColumns) return;
    const auto at = static_cast<std::size_t>(col - 1);
    const std::size_t n = std::min(s.size(), chars_.size() - at);
    std::copy_n(s.begin(), n, chars_.begin() + at);
    std::fill_n(attrs_.begin() + at, n, attr);
    Track(attr);
  }
  void Put(int col, std::uint8_t ch, std::uint8_t attr) {
    chars_[static_cast<std::size_t>(col - 1)] = static_cast<char>(ch);
    attrs_[static_cast<std::size_t>(col - 1)] = attr;
    Track(attr);
  }

  void Flush(console::Console& con, int row) const {
    if (one_attr_) {
      con.FastWrite(1, row, only_attr_, std::string_view(chars_.data(), chars_.size()));
      return;
    }
    int start = 0;
    while (start < kColumns) {
      int end = start + 1;
      while (end < kColumns &&
             attrs_[static_cast<std::size_t>(end)] == attrs_[static_cast<std::size_t>(start)]) {
        ++end;
      }
      con.FastWrite(start + 1, row, attrs_[static_cast<std::size_t>(start)],
                    std::string_view(chars_.data() + start, static_cast<std::size_t>(end - start)));
      start = end;
    }
  }

 private:
  std::array<char, kColumns> chars_{};
  std::array<std::uint8_t, kColumns> attrs_{};
  // Most rows are in one attribute: while that holds, Flush need not look for the runs.
  std::uint8_t only_attr_ = 0;
  bool one_attr_ = true;

  void Track(std::uint8_t attr) { one_attr_ = one_attr_ && attr == only_attr_; }
};

}  // namespace bv::viewer
