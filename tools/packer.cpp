// SPDX-License-Identifier: MIT
#include "tools/packer.h"

#include <limits>
#include <vector>

#include "book/fragment_table.h"
#include "book/image.h"

namespace bv::tools {

std::string PackText(const MarkedText& text, std::size_t keep) {
  const std::string& s = text.bytes;
  const std::size_t n = s.size();
  const auto& table = book::FragmentTable();

  // cost[i]: fewest bytes for s[i..n); choice[i]: fragment index used at i, or -1 for the byte.
  std::vector<std::size_t> cost(n + 1, 0);
  std::vector<int> choice(n + 1, -1);
  for (std::size_t i = n; i-- > 0;) {
    cost[i] = cost[i + 1] + 1;
    choice[i] = -1;
    if (i < keep || !text.packable[i]) continue;
    for (int f = 0; f < book::kFragmentCount; ++f) {
      const std::string_view frag = table[static_cast<std::size_t>(f)];
      if (frag.size() > n - i || s.compare(i, frag.size(), frag) != 0) continue;
      bool all_packable = true;
      for (std::size_t k = 0; k < frag.size(); ++k)
        all_packable = all_packable && text.packable[i + k];
      if (all_packable && cost[i + frag.size()] + 1 < cost[i]) {
        cost[i] = cost[i + frag.size()] + 1;
        choice[i] = f;
      }
    }
  }

  std::string out;
  out.reserve(cost[0]);
  for (std::size_t i = 0; i < n;) {
    if (choice[i] < 0) {
      out.push_back(s[i]);
      ++i;
    } else {
      out.push_back(static_cast<char>(book::kFirstFragmentCode + choice[i]));
      i += table[static_cast<std::size_t>(choice[i])].size();
    }
  }
  return out;
}

}  // namespace bv::tools
