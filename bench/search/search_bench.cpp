// SPDX-License-Identifier: MIT
// Time of one search over a full book that has no hit.
#include <benchmark/benchmark.h>

#include "bench/search/full_book.h"
#include "console/console.h"
#include "console/headless.h"
#include "core/context.h"
#include "search/find_text.h"

namespace {

void SearchWithoutHit(benchmark::State& state) {
  bv::testing::TestBook book;
  bv::bench::FillBook(book);
  bv::console::HeadlessBackend backend;
  backend.CheckRowMarks(false);  // the tests' check of the frames is no work of the viewer's
  bv::console::Console con(backend);
  bv::core::Context ctx(book.Image(), con);
  ctx.view.line_count = ctx.book.LineCount();
  auto& search = ctx.search;
  search.text = "absent word";
  search.key = bv::console::UpperCase(search.text);
  search.global = true;
  search.range_first = 1;
  search.range_last = ctx.book.LineCount();
  for (auto _ : state) {
    search.resume_line = 1;
    bv::search::FindText(ctx, bv::search::SearchKind::kRepeat);
    benchmark::DoNotOptimize(search.search_line);
  }
  state.counters["lines"] = ctx.book.LineCount();
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(bv::book::kTextSize));
}
BENCHMARK(SearchWithoutHit)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
