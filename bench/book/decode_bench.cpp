// SPDX-License-Identifier: MIT
// Decoding every line of a full text block: the plain text (search, output) and the screen
// path (OpenLine and the items or runs, as the page renderer walks them).
#include <benchmark/benchmark.h>

#include <string>

#include "bench/book/full_block.h"
#include "book/decoder.h"
#include "tests/support/allocation_counter.h"

namespace {

using namespace bv::book;

// Times two ways of decoding the same lines of one book, which is built on first use, before the
// timed loop starts. Each benchmark notes the allocation count just ahead of its loop and hands it
// to the shared report afterwards, so set-up costs stay out of the figures. The totals go to
// DoNotOptimize to keep the decoding from being dropped as unused.
bv::bench::FullBook& Book() {
  static bv::bench::FullBook book = [] {
    bv::bench::FullBook b;
    bv::bench::FillBook(b);
    return b;
  }();
  return book;
}

// allocs_before must be read after all set-up; kAvgIterations then divides the difference by the
// passes made. Throughput counts kTextSize bytes a pass, even if the last few hold no line.
void ReportPerBlock(benchmark::State& state, const BookImage& image, long allocs_before) {
  state.counters["lines"] = image.LineCount();
  state.counters["allocs_per_block"] =
      benchmark::Counter(static_cast<double>(bv::testing::AllocationCount() - allocs_before),
                         benchmark::Counter::kAvgIterations);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(kTextSize));
}

void BM_LineTextFullBlock(benchmark::State& state) {
  const BookImage image = Book().Image();
  std::string text;
  // LineText never gives more than kMaxLineText characters, so refilling this string needs no
  // allocation inside the loop.
  text.reserve(kMaxLineText);
  const long before = bv::testing::AllocationCount();
  for (auto _ : state) {
    std::size_t total = 0;
    for (int i = 1; i <= image.LineCount(); ++i) {
      LineText(image, i, state.range(0) != 0, text);
      total += text.size();
    }
    benchmark::DoNotOptimize(total);
  }
  ReportPerBlock(state, image, before);
}
BENCHMARK(BM_LineTextFullBlock)->Arg(0)->Arg(1)->ArgName("keep_controls");

void BM_ScreenPathFullBlock(benchmark::State& state) {
  const BookImage image = Book().Image();
  const long before = bv::testing::AllocationCount();
  for (auto _ : state) {
    long columns = 0;
    for (int i = 1; i <= image.LineCount(); ++i) {
      const OpenedLine opened = OpenLine(image, i);
      std::size_t pos = opened.pos;
      if (opened.flags.IsRunLine()) {
        // Fresh for each line, because ReadRun carries its state from one run to the next.
        RunState run;
        while (ReadRun(image, pos, opened.flags.kind, 0x07, run)) columns += run.count;
      } else {
        // NextItem moves pos itself and returns kEnd at the CR, so an empty line adds no columns.
        for (Item item = NextItem(image, pos, opened.flags); item.kind != ItemKind::kEnd;
             item = NextItem(image, pos, opened.flags)) {
          columns += item.width;
        }
      }
    }
    benchmark::DoNotOptimize(columns);
  }
  ReportPerBlock(state, image, before);
}
BENCHMARK(BM_ScreenPathFullBlock);

}  // namespace

BENCHMARK_MAIN();
