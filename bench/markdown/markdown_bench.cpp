// SPDX-License-Identifier: MIT
// Markdown documents that nobody here wrote, made into books: the time it takes and the text
// bytes the book uses. The whole program beside cmark-gfm, wall time and peak memory, is
// compare_cmark.py (figures in README.md here).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "book/image.h"
#include "tools/markdown/markdown_book.h"
#include "tools/volumes.h"

namespace {

struct PipeCloser {
  void operator()(FILE* f) const { pclose(f); }
};

// The document as the shell gives it (gzip -dc reads plain files too).
std::string Document(const std::string& path) {
  std::unique_ptr<FILE, PipeCloser> pipe(
      popen(("gzip -dcf " + path + " 2>/dev/null").c_str(), "r"));
  std::string text;
  if (!pipe) return text;
  char buf[4096];
  for (std::size_t n; (n = fread(buf, 1, sizeof buf, pipe.get())) > 0;) text.append(buf, n);
  return text;
}

std::size_t TextBytesUsed(const bv::tools::Blocks& blocks) {
  bv::tools::Blocks copy = blocks;
  const bv::book::BookImage image(copy.header, copy.text);
  if (image.LineCount() == 0) return 0;
  std::size_t end = image.LineIndex(image.LineCount());
  while (copy.text[end] != bv::book::kCR) ++end;
  return end + 1;
}

void BM_CompileMarkdown(benchmark::State& state, const std::string& path) {
  const std::string text = Document(path);
  if (text.empty()) {
    state.SkipWithError((path + " is not installed").c_str());
    return;
  }
  std::size_t used = 0;
  for (auto _ : state) {
    const bv::tools::Blocks blocks = bv::tools::markdown::CompileMarkdown({{path, text}}, false);
    used = TextBytesUsed(blocks);
    benchmark::DoNotOptimize(used);
  }
  state.counters["source_bytes"] = static_cast<double>(text.size());
  state.counters["text_bytes_used"] = static_cast<double>(used);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(text.size()));
}
// A document too large for one book, cut into volumes and each laid out, as --volumes does.
void BM_MakeVolumes(benchmark::State& state, const std::string& path) {
  const std::string text = Document(path);
  if (text.empty()) {
    state.SkipWithError((path + " is not installed").c_str());
    return;
  }
  bv::tools::markdown::MarkdownOptions options;
  options.volumes = true;
  std::size_t volumes = 0;
  for (auto _ : state) {
    bv::tools::Diagnostics d;
    std::vector<bv::tools::BookModel> books = bv::tools::CutIntoVolumes(
        bv::tools::markdown::ReadMarkdownBook({{path, text}}, options, d),
        [](int k) { return "v-" + std::to_string(k); }, d);
    for (const bv::tools::BookModel& book : books) {
      benchmark::DoNotOptimize(bv::tools::CompileModel(book, d));
    }
    volumes = books.size();
  }
  state.counters["source_bytes"] = static_cast<double>(text.size());
  state.counters["volumes"] = static_cast<double>(volumes);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(text.size()));
}
BENCHMARK_CAPTURE(BM_MakeVolumes, nodejs_changelog_v11,
                  std::string("/usr/share/doc/nodejs/changelogs/CHANGELOG_V11.md"))
    ->Unit(benchmark::kMillisecond);

BENCHMARK_CAPTURE(BM_CompileMarkdown, googletest_readme,
                  std::string("/usr/src/googletest/googletest/README.md"))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CompileMarkdown, benchmark_user_guide,
                  std::string("/usr/share/doc/libbenchmark-dev/benchmark/user_guide.md.gz"))
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
