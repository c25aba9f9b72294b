// Display text of every cell of a 200,000-row by 10-column sheet (2 M
// cells: General numbers, texts, dates with a format), walked row by row as
// the file source does, beside snprintf("%.15g") of the same numbers in the
// same run. The budget of this stage is 0.10 s for the 2 M cells.
#include <cstdio>
#include <random>
#include <string>

#include <benchmark/benchmark.h>

#include "sheet/Workbook.h"

namespace {

constexpr uint32_t Rows = 200'000;
constexpr uint32_t Cols = 10;

// Columns 0-5 General numbers, 6-7 texts, 8 dates with a format, 9 amounts
// with two decimals.
TsWorkbook& Book() {
  static TsWorkbook* book = [] {
    auto* b = new TsWorkbook();
    TsWorksheet* s = b->AppendWorksheet("Data");
    std::mt19937_64 rng(7);
    std::uniform_int_distribution<int64_t> ints(0, 9'999'999);
    for (uint32_t r = 0; r < Rows; ++r) {
      for (uint32_t c = 0; c < Cols; ++c) {
        TCell* cell = s->ObtainCell(r, c);
        if (c < 6) s->SetCellNumber(cell, static_cast<double>(ints(rng)) / (c % 2 ? 100 : 1));
        else if (c < 8) s->SetCellText(cell, "text " + std::to_string(ints(rng)));
        else if (c == 8) s->SetCellDateTimeWithFormat(cell, 36000 + r % 10000, nfShortDate);
        else s->SetCellNumberWithFormatString(cell, static_cast<double>(ints(rng)) / 100, nfFixed, "0.00");
      }
    }
    return b;
  }();
  return *book;
}

// The columns walked: all, or (with two arguments) the range [first, last).
template <typename F>
void WalkCells(benchmark::State& state, F shown) {
  TsWorksheet& s = *Book().WorksheetAt(0);
  const auto first = static_cast<uint32_t>(state.range(0));
  const auto last = static_cast<uint32_t>(state.range(1));
  size_t bytes = 0;
  for (auto _ : state) {
    for (uint32_t r = 0; r < Rows; ++r)
      for (uint32_t c = first; c < last; ++c) bytes += shown(s, s.LookupCell(r, c));
  }
  benchmark::DoNotOptimize(bytes);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * Rows * (last - first));
}

void BM_DisplayTextView(benchmark::State& state) {
  std::string buffer;
  WalkCells(state, [&](TsWorksheet& s, const TCell* cell) { return s.DisplayTextView(cell, buffer).size(); });
}

void BM_GetDisplayText(benchmark::State& state) {
  WalkCells(state, [](TsWorksheet& s, const TCell* cell) { return s.GetDisplayText(cell).size(); });
}

// Reference: the lookup plus snprintf of every number cell's value.
void BM_LookupAndSnprintf(benchmark::State& state) {
  char buf[40];
  WalkCells(state, [&](TsWorksheet&, const TCell* cell) {
    return static_cast<size_t>(std::snprintf(buf, sizeof buf, "%.15g", cell->NumberValue));
  });
}

// The cell lookups alone.
void BM_LookupOnly(benchmark::State& state) {
  WalkCells(state, [](TsWorksheet&, const TCell* cell) { return static_cast<size_t>(cell->ContentKind); });
}

}  // namespace

// Whole sheet, then General numbers, texts, formatted dates, formatted amounts.
BENCHMARK(BM_DisplayTextView)->Args({0, 10})->Args({0, 6})->Args({6, 8})->Args({8, 9})->Args({9, 10})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GetDisplayText)->Args({0, 10})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LookupAndSnprintf)->Args({0, 10})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LookupOnly)->Args({0, 10})->Args({0, 6})->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
