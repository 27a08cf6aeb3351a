// SPDX-License-Identifier: MIT
#include "tools/markdown/contents.h"

#include <algorithm>

namespace bv::tools::markdown {

int SectionLevel(const std::vector<int>& levels) {
  for (int level = 1; level <= 6; ++level) {
    const auto count =
        std::count_if(levels.begin(), levels.end(), [&](int l) { return l <= level; });
    if (count >= 2) return level;
  }
  return kNoSections;
}

std::string Shortened(const std::string& text, std::size_t max) {
  if (text.size() <= max) return text;
  const std::size_t room = max - 3;
  std::size_t cut = text.rfind(' ', room);
  if (cut == std::string::npos || cut == 0) cut = room;  // one long word: cut inside it
  std::string head = text.substr(0, cut);
  while (!head.empty() && head.back() == ' ') head.pop_back();
  return head + "...";
}

}  // namespace bv::tools::markdown
