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
    for (int c = first; c <= last; ++c) Put(c, ch, attr);
  }
  void Write(int col, std::string_view s, std::uint8_t attr) {
    for (std::size_t i = 0; i < s.size(); ++i) {
      const int c = col + static_cast<int>(i);
      if (c >= 1 && c <= kColumns) Put(c, static_cast<std::uint8_t>(s[i]), attr);
    }
  }
  void Put(int col, std::uint8_t ch, std::uint8_t attr) {
    chars_[static_cast<std::size_t>(col - 1)] = static_cast<char>(ch);
    attrs_[static_cast<std::size_t>(col - 1)] = attr;
  }

  void Flush(console::Console& con, int row) const {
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
};

}  // namespace bv::viewer
