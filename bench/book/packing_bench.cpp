// SPDX-License-Identifier: MIT
// How much the fragment table packs real English text that nobody here wrote: every line of
// a text file (by default /usr/share/common-licenses/GPL-3, or BOOKVIEW_PACK_SAMPLE), stored
// as mkbook stores it, counted with its CR.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "tools/packer.h"
#include "tools/source_text.h"

namespace {

std::vector<std::string> SampleLines() {
  const char* path = std::getenv("BOOKVIEW_PACK_SAMPLE");
  std::ifstream in(path ? path : "/usr/share/common-licenses/GPL-3");
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

void BM_PackSample(benchmark::State& state) {
  const std::vector<std::string> lines = SampleLines();
  if (lines.empty()) {
    state.SkipWithError("no sample text");
    return;
  }
  std::size_t plain = 0, packed = 0;
  for (auto _ : state) {
    plain = packed = 0;
    for (const std::string& line : lines) {
      bv::tools::MarkedText text;
      for (char c : line) text.Append(static_cast<std::uint8_t>(c), c != '~' && c != '\t');
      plain += line.size() + 1;
      packed += bv::tools::PackText(text, 0).size() + 1;
    }
    benchmark::DoNotOptimize(packed);
  }
  state.counters["plain_bytes"] = static_cast<double>(plain);
  state.counters["packed_bytes"] = static_cast<double>(packed);
  state.counters["saved_percent"] =
      100.0 * static_cast<double>(plain - packed) / static_cast<double>(plain);
}
BENCHMARK(BM_PackSample)->Unit(benchmark::kMillisecond);

}  // namespace
