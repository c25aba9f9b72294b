// Per-value cost of the date handling every load runs on each date cell:
// detection of one value and normalisation under a known format.
#include <benchmark/benchmark.h>

#include "engine/DateFormatParser.h"

namespace {
const char* const Values[] = {"2020-01-02 10:20:30", "01/02/2020", "Thu, 02 Jan 2020 10:20:30 +0800", "43831.5",
                              "2020-01-02T10:20:30.123Z", "abc"};

void BM_DetectValue(benchmark::State& state) {
  TDateFormatDetector detector;
  size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(detector.Detect(Values[i++ % std::size(Values)]));
}
BENCHMARK(BM_DetectValue);

void BM_NormalizeKnownFormat(benchmark::State& state) {
  TDateFormatParser parser(TFormatSettings::Iso());
  for (auto _ : state)
    benchmark::DoNotOptimize(parser.NormalizeDateText("Jan 02 2020 10:20:30:123PM", "mon dd yyyy hh:mi:ss:fffAM"));
}
BENCHMARK(BM_NormalizeKnownFormat);

void BM_NormalizeExcelSerial(benchmark::State& state) {
  TDateFormatParser parser(TFormatSettings::Iso());
  for (auto _ : state) benchmark::DoNotOptimize(parser.NormalizeDateText("43831.5", "Excel DateTime"));
}
BENCHMARK(BM_NormalizeExcelSerial);

void BM_DetectColumnOfTenSamples(benchmark::State& state) {
  TDateFormatParser parser(TFormatSettings::Iso());
  TSampleRows rows(10, TSampleRow{"2020-01-02 10:20:30"});
  for (auto _ : state) benchmark::DoNotOptimize(parser.DetectColumnDatabaseFormat(rows, 0));
}
BENCHMARK(BM_DetectColumnOfTenSamples);
}  // namespace

BENCHMARK_MAIN();
