// Number and date cells to text: 10,000,000 values through the format
// renderer, beside snprintf("%.15g") on the same values in the same run.
// Every cell of a load goes through this, so General must be no slower than
// snprintf.
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "app/FormatSettings.h"
#include "sheet/NumFormat.h"
#include "sheet/NumFormatParser.h"
#include "sheet/NumFormatRender.h"

namespace {

constexpr size_t ValueCount = 10'000'000;
constexpr size_t PoolSize = 1 << 20;  // values are cycled through this pool

// Numbers as sheets hold them: integers, amounts in cents (also negative),
// and doubles of full precision over many magnitudes.
const std::vector<double>& Numbers() {
  static const std::vector<double> values = [] {
    std::mt19937_64 rng(12);
    std::uniform_int_distribution<int64_t> ints(0, 9'999'999);
    std::uniform_real_distribution<double> unit(0, 1);
    std::uniform_int_distribution<int> exps(-5, 12);
    std::vector<double> v(PoolSize);
    for (size_t i = 0; i < PoolSize; ++i) {
      switch (i % 4) {
        case 0: v[i] = static_cast<double>(ints(rng)); break;
        case 1: v[i] = static_cast<double>(ints(rng)) / 100; break;
        case 2: v[i] = unit(rng) * std::pow(10.0, exps(rng)); break;
        default: v[i] = -static_cast<double>(ints(rng)) / 100; break;
      }
    }
    return v;
  }();
  return values;
}

// Date-times from 1990 to 2040 to the second.
const std::vector<double>& Dates() {
  static const std::vector<double> values = [] {
    std::mt19937_64 rng(13);
    std::uniform_int_distribution<int> days(32874, 51135);
    std::uniform_int_distribution<int> secs(0, 86399);
    std::vector<double> v(PoolSize);
    for (auto& d : v) d = days(rng) + secs(rng) / 86400.0;
    return v;
  }();
  return values;
}

TsNumFormatParams ParamsOf(const char* format) {
  TsNumFormatParser parser(format, TFormatSettings::Iso());
  TsNumFormatParams params;
  params.Sections = parser.Sections();
  return params;
}

template <typename F>
void RunValues(benchmark::State& state, const std::vector<double>& values, F render) {
  size_t bytes = 0;
  for (auto _ : state) {
    for (size_t i = 0; i < ValueCount; ++i) bytes += render(values[i & (PoolSize - 1)]);
  }
  benchmark::DoNotOptimize(bytes);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * ValueCount));
}

void BM_Snprintf15g(benchmark::State& state) {
  char buf[40];
  RunValues(state, Numbers(), [&](double v) { return static_cast<size_t>(std::snprintf(buf, sizeof buf, "%.15g", v)); });
}

// The cell path: a number without a format becomes a text.
void BM_GeneralText(benchmark::State& state) {
  const TFormatSettings& fs = TFormatSettings::Iso();
  RunValues(state, Numbers(), [&](double v) { return FormatNumberByParams(v, nullptr, fs).size(); });
}

// The same into a caller's buffer.
void BM_GeneralToBuffer(benchmark::State& state) {
  char buf[GeneralNumberBufSize];
  RunValues(state, Numbers(), [&](double v) { return FormatGeneralNumberTo(buf, v, '.'); });
}

// A format's text into one reused buffer, as a reader turns a column into text.
void BM_Format(benchmark::State& state, const char* format, bool dates) {
  const TFormatSettings& fs = TFormatSettings::Iso();
  TsNumFormatParams params = ParamsOf(format);
  std::string text;
  RunValues(state, dates ? Dates() : Numbers(), [&](double v) {
    FormatNumberByParams(v, &params, fs, text);
    return text.size();
  });
}

}  // namespace

BENCHMARK(BM_Snprintf15g)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GeneralText)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GeneralToBuffer)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Format, GeneralFormat, "General", false)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Format, Fixed2, "0.00", false)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Format, Grouped2, "#,##0.00", false)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Format, Date, "yyyy-mm-dd", true)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Format, DateTime, "yyyy-mm-dd hh:mm:ss", true)->Iterations(1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
