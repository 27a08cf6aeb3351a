// SPDX-License-Identifier: MIT
// Chooses the 128 fragments of the fragment table from sample English text (the files named
// on the command line) and prints them as C++ initialisers.
//
// Greedy with lazy re-evaluation: the candidate whose real saving under an optimal parse of
// the whole sample (given the entries chosen so far) is largest joins the table next. A
// candidate's saving never grows as the table grows, so a stale saving is an upper bound and
// only the top of the queue needs re-measuring.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <queue>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

constexpr int kTableSize = 128;
constexpr std::size_t kMaxLength = 6;
constexpr std::size_t kCandidates = 3000;

bool Usable(char c) {
  return c >= 0x20 && c <= 0x7D;
}  // printable, not "~"

// Fragments for prose: letters and blanks, or a punctuation mark and its blank. Markup,
// numbers and rows of "*" or "=" in the sample are not English.
bool ProseLike(const std::string& s) {
  const bool words = std::all_of(s.begin(), s.end(), [](char c) {
    return std::isalpha(static_cast<unsigned char>(c)) || c == ' ';
  });
  const bool mark =
      s.size() == 2 && std::string_view(".,;:").find(s[0]) != std::string_view::npos && s[1] == ' ';
  return words || mark;
}

// Bytes that the sample would take when packed with `table`: each line separately, as books
// store them.
std::size_t PackedSize(const std::vector<std::string>& lines,
                       const std::unordered_set<std::string_view>& table) {
  std::size_t total = 0;
  std::vector<std::size_t> cost;
  for (const std::string& s : lines) {
    const std::size_t n = s.size();
    cost.assign(n + 1, 0);
    for (std::size_t i = n; i-- > 0;) {
      cost[i] = cost[i + 1] + 1;
      for (std::size_t len = 2; len <= kMaxLength && i + len <= n; ++len) {
        if (table.contains(std::string_view(s).substr(i, len))) {
          cost[i] = std::min(cost[i], cost[i + len] + 1);
        }
      }
    }
    total += cost[0] + 1;
  }
  return total;
}

}  // namespace

int main(int argc, char** argv) {
  // Candidates must be common to most sample files, so that the table packs English in
  // general rather than the words of one sample.
  std::vector<std::string> lines;
  std::size_t raw = 0;
  std::unordered_map<std::string, std::size_t> counts;
  std::unordered_map<std::string, int> files_with;
  const int files = argc - 1;
  for (int a = 1; a < argc; ++a) {
    std::ifstream in(argv[a]);
    std::unordered_set<std::string> seen;
    for (std::string line; std::getline(in, line);) {
      raw += line.size() + 1;
      for (std::size_t i = 0; i < line.size(); ++i) {
        for (std::size_t len = 2; len <= kMaxLength && i + len <= line.size(); ++len) {
          if (!Usable(line[i + len - 1])) break;
          if (!Usable(line[i])) continue;
          std::string sub = line.substr(i, len);
          ++counts[sub];
          if (seen.insert(sub).second) ++files_with[sub];
        }
      }
      lines.push_back(std::move(line));
    }
  }

  std::vector<std::pair<std::size_t, std::string>> ranked;
  for (const auto& [sub, n] : counts) {
    if (ProseLike(sub) && 2 * files_with[sub] > files)
      ranked.emplace_back(n * (sub.size() - 1), sub);
  }
  std::sort(ranked.rbegin(), ranked.rend());
  if (ranked.size() > kCandidates) ranked.resize(kCandidates);

  std::priority_queue<std::pair<std::size_t, std::string>> queue(ranked.begin(), ranked.end());
  std::vector<std::string> chosen;
  chosen.reserve(kTableSize);
  std::unordered_set<std::string_view> table;
  std::size_t current = PackedSize(lines, table);
  while (static_cast<int>(chosen.size()) < kTableSize && !queue.empty()) {
    auto [bound, sub] = queue.top();
    queue.pop();
    table.insert(sub);
    const std::size_t with = PackedSize(lines, table);
    table.erase(sub);
    const std::size_t gain = current - std::min(current, with);
    if (!queue.empty() && gain < queue.top().first) {
      queue.emplace(gain, sub);
      continue;
    }
    chosen.push_back(sub);
    table.insert(chosen.back());
    current = with;
    std::fprintf(stderr, "%3zu %-8s saves %zu\n", chosen.size(), ("\"" + sub + "\"").c_str(), gain);
  }

  std::fprintf(stderr, "sample %zu bytes, packed %zu (%.1f%% smaller)\n", raw, current,
               100.0 * static_cast<double>(raw - current) / static_cast<double>(raw));
  for (std::size_t i = 0; i < chosen.size(); ++i) {
    std::string quoted;
    for (char c : chosen[i]) {
      if (c == '"' || c == '\\') quoted += '\\';
      quoted += c;
    }
    std::cout << "\"" << quoted << "\"," << ((i + 1) % 8 == 0 ? "\n" : " ");
  }
  return 0;
}
