// SPDX-License-Identifier: MIT
#include "tools/packer.h"

#include <array>
#include <cstdint>
#include <vector>

#include "book/fragment_table.h"
#include "book/image.h"

namespace bv::tools {
namespace {

// The fragments that begin with each byte, in the table's order: at a position only those can
// match, and taking them in that order keeps the choice the same as a search of the whole
// table (the first of the shortest parses).
class FragmentsByFirstByte {
 public:
  FragmentsByFirstByte() {
    const auto& table = book::FragmentTable();
    for (int f = 0; f < book::kFragmentCount; ++f) {
      const std::string_view frag = table[static_cast<std::size_t>(f)];
      if (!frag.empty()) starting_[static_cast<std::uint8_t>(frag[0])].push_back(f);
    }
  }
  const std::vector<int>& StartingWith(char c) const {
    return starting_[static_cast<std::uint8_t>(c)];
  }

 private:
  std::array<std::vector<int>, 256> starting_;
};

const FragmentsByFirstByte& Fragments() {
  static const FragmentsByFirstByte fragments;
  return fragments;
}

bool MatchesAt(const std::string& s, std::size_t i, std::string_view frag) {
  for (std::size_t k = 1; k < frag.size(); ++k) {
    if (s[i + k] != frag[k]) return false;
  }
  return true;
}

}  // namespace

std::string PackText(const MarkedText& text, std::size_t keep) {
  const std::string& s = text.bytes;
  const std::size_t n = s.size();
  const auto& table = book::FragmentTable();
  const FragmentsByFirstByte& fragments = Fragments();

  // cost[i]: fewest bytes for s[i..n); choice[i]: fragment index used at i, or -1 for the byte;
  // run[i]: how many packable characters begin at i, the longest fragment that may stand there.
  std::vector<std::size_t> cost(n + 1, 0);
  std::vector<int> choice(n + 1, -1);
  std::vector<std::size_t> run(n + 1, 0);
  for (std::size_t i = n; i-- > 0;) {
    run[i] = text.packable[i] ? run[i + 1] + 1 : 0;
    cost[i] = cost[i + 1] + 1;
    choice[i] = -1;
    if (i < keep || run[i] == 0) continue;
    for (int f : fragments.StartingWith(s[i])) {
      const std::string_view frag = table[static_cast<std::size_t>(f)];
      if (frag.size() > run[i] || !MatchesAt(s, i, frag)) continue;
      if (cost[i + frag.size()] + 1 < cost[i]) {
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
