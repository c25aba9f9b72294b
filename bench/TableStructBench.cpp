// Reading the sample rows of a wide sheet: the cost per field of date-format
// detection for a database table and of the date formats and numeric fields
// of a file target, for sheets of 1,024 to 65,536 columns. Flat per field:
// the name lookups are hashed.
#include <benchmark/benchmark.h>

#include "engine/TableStruct.h"

namespace {
// A structure of n fields F0..Fn-1 with "auto detect" date formats, and ten
// sample rows alternating dates, numbers and texts across the columns.
struct TWide {
  explicit TWide(int n) {
    TStringList names;
    for (int i = 0; i < n; ++i) names.Add("F" + std::to_string(i));
    Table.SetFieldNames(names);
    for (int i = 0; i < n; ++i) Table.DateFormats.Add("F" + std::to_string(i) + "=auto detect");
    TSampleRow row;
    for (int i = 0; i < n; ++i) row.push_back(i % 3 == 0 ? "2020-01-02" : i % 3 == 1 ? "12.5" : "text");
    Rows.assign(10, row);
  }
  TTableStruct Table;
  TSampleRows Rows;
};

void BM_ReadSourceSample(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    TWide wide(n);
    state.ResumeTiming();
    wide.Table.ReadSourceSample(wide.Rows);
  }
  state.SetItemsProcessed(state.iterations() * n);
  state.SetComplexityN(n);
}
BENCHMARK(BM_ReadSourceSample)->RangeMultiplier(4)->Range(1024, 65536)->Unit(benchmark::kMillisecond)->Complexity();

void BM_ReadSourceSampleForToFile(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  TWide wide(n);
  for (auto _ : state) wide.Table.ReadSourceSampleForToFile(wide.Rows);
  state.SetItemsProcessed(state.iterations() * n);
  state.SetComplexityN(n);
}
BENCHMARK(BM_ReadSourceSampleForToFile)->RangeMultiplier(4)->Range(1024, 65536)->Unit(benchmark::kMillisecond)->Complexity();
}  // namespace

BENCHMARK_MAIN();
