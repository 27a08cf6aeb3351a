// SPDX-License-Identifier: MIT
#include "tools/markdown/contents.h"

#include <algorithm>
#include <numeric>
#include <set>

namespace bv::tools::markdown {
namespace {

constexpr std::size_t kFewest = 4;

// The headings of `level` and above, the title left out.
std::vector<std::size_t> SectionHeadings(const Outline& o, int level) {
  const int title = TitleHeading(o);
  std::vector<std::size_t> at;
  for (std::size_t i = 0; i < o.levels.size(); ++i) {
    if (static_cast<int>(i) != title && o.levels[i] <= level) at.push_back(i);
  }
  return at;
}

// A changelog's "Bug fixes" under every release makes a menu of one name over and over.
bool MostlyDistinct(const Outline& o, const std::vector<std::size_t>& at) {
  std::set<std::string> names;
  for (std::size_t i : at) names.insert(o.entries[i]);
  return names.size() * 3 >= at.size() * 2;
}

// Whether every section of `level` (and the text before the first) is at most `largest`.
bool SectionsFit(const Outline& o, int level, std::size_t largest) {
  if (largest == 0) return true;
  std::size_t from = 0;
  for (std::size_t i : SectionHeadings(o, level)) {
    if (o.starts[i] - from > largest) return false;
    from = o.starts[i];
  }
  return o.size - from <= largest;
}

int OwnLevel(const Outline& o, std::size_t room, std::size_t largest) {
  int fitting = 6;  // the shallowest level whose sections all fit; the deepest when none does
  for (int level = 6; level >= 1 && SectionsFit(o, level, largest); --level) fitting = level;
  for (int level = 6; level >= fitting; --level) {
    const std::vector<std::size_t> at = SectionHeadings(o, level);
    if (at.size() >= kFewest && at.size() <= room && MostlyDistinct(o, at)) return level;
  }
  for (int level = 6; level >= fitting; --level) {
    const std::vector<std::size_t> at = SectionHeadings(o, level);
    if (!at.empty() && at.size() <= room && MostlyDistinct(o, at)) return level;
  }
  for (int level = fitting; level <= 6; ++level) {
    if (!SectionHeadings(o, level).empty()) return level;
  }
  return kNoSections;
}

std::size_t Count(const Outline& o, int level) {
  return level == kNoSections ? 0 : SectionHeadings(o, level).size();
}

}  // namespace

int TitleHeading(const Outline& outline) {
  int title = -1;
  for (std::size_t i = 0; i < outline.levels.size(); ++i) {
    if (outline.levels[i] != 1) continue;
    if (title >= 0) return -1;
    title = static_cast<int>(i);
  }
  return title;
}

std::vector<int> SectionLevels(const std::vector<Outline>& documents, int forced, std::size_t room,
                               std::size_t largest) {
  std::vector<int> levels;
  for (const Outline& o : documents) {
    levels.push_back(forced > 0 ? forced : OwnLevel(o, room, largest));
  }
  if (forced > 0) return levels;
  auto total = [&] {
    std::size_t n = 0;
    for (std::size_t d = 0; d < documents.size(); ++d) n += Count(documents[d], levels[d]);
    return n;
  };
  while (largest == 0 && total() > room) {
    std::size_t most = 0, most_count = 0;
    for (std::size_t d = 0; d < documents.size(); ++d) {
      const std::size_t n = Count(documents[d], levels[d]);
      if (levels[d] > 1 && n > most_count) most = d, most_count = n;
    }
    if (most_count == 0) break;  // every document at level 1: the cap takes the rest
    --levels[most];
  }
  return levels;
}

}  // namespace bv::tools::markdown
