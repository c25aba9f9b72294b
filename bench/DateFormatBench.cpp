// Per-value cost of the date handling every load runs on each date cell:
// detection of one value and normalisation under a known format.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "engine/DateFormatParser.h"
#include "engine/DateTextReader.h"

// Heap allocations of this program, so that a case can report its own per
// value.
namespace {
std::atomic<long long> gAllocations{0};
}
void* operator new(size_t size) {
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }

namespace {
const char* const Values[] = {"2020-01-02 10:20:30", "01/02/2020", "Thu, 02 Jan 2020 10:20:30 +0800", "43831.5",
                              "2020-01-02T10:20:30.123Z", "abc"};

// A database kind's parser with the longest chain of cleaning steps a kind
// runs on every value (the base parser cleans nothing).
class TCleaningParser : public TDateFormatParser {
public:
  using TDateFormatParser::TDateFormatParser;
  void CleanValueText() override {
    TranslateMonthNamesIfNeeded();
    TranslateAmPmIfNeeded();
    UnwrapIsoDateLiteral();
    RemoveTimeZoneSuffix();
    RemoveTrailingZ();
    RemoveFractionSuffix();
    ReplaceTSeparator();
    RemoveWeekdayPrefix();
  }
};

void BM_DetectValue(benchmark::State& state) {
  TDateFormatDetector detector;
  size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(detector.Detect(Values[i++ % std::size(Values)]));
}
BENCHMARK(BM_DetectValue);

// One value under one format, as every cell of a date column is normalised.
void BM_Normalize(benchmark::State& state, const char* value, const char* format) {
  TCleaningParser parser(TFormatSettings::Iso());
  for (auto _ : state) benchmark::DoNotOptimize(parser.NormalizeDateText(value, format));
}
BENCHMARK_CAPTURE(BM_Normalize, KnownFormat, "Jan 02 2020 10:20:30:123PM", "mon dd yyyy hh:mi:ss:fffAM");
BENCHMARK_CAPTURE(BM_Normalize, ExcelSerial, "43831.5", "Excel DateTime");
BENCHMARK_CAPTURE(BM_Normalize, IsoWithZone, "2020-01-02T10:20:30.123+08:00", "yyyy-mm-ddThh24:mi:ss.fffTZR");
BENCHMARK_CAPTURE(BM_Normalize, Weekday, "Thu, 02 Jan 2020", "dy, dd mon yyyy");
BENCHMARK_CAPTURE(BM_Normalize, PlainDate, "2020-01-02", "yyyy-mm-dd");

// One value of a date column as it goes to the database, read by the
// program itself: without a format of the column, and under one.
void BM_PrepareDateValue(benchmark::State& state, const char* value, const char* format) {
  TCleaningParser parser(TFormatSettings::Iso());
  for (auto _ : state) benchmark::DoNotOptimize(parser.PrepareDateValue(value, format, false, "d"));
}
BENCHMARK_CAPTURE(BM_PrepareDateValue, NoFormatDate, "2020-01-02", "");
BENCHMARK_CAPTURE(BM_PrepareDateValue, NoFormatDateTime, "2020-01-02 10:20:30", "");
BENCHMARK_CAPTURE(BM_PrepareDateValue, NoFormatMonthNamed, "Jan 2, 2020", "");
BENCHMARK_CAPTURE(BM_PrepareDateValue, FormatDate, "2020-01-02", "yyyy-mm-dd");
BENCHMARK_CAPTURE(BM_PrepareDateValue, FormatDayFirst, "02.01.2020", "dd.mm.yyyy");

// A date cell's text read in the order of its number format, as a field
// without a format, or with the format detection falls back to, reads it.
void BM_PrepareDateValueInCellOrder(benchmark::State& state, const char* value, const char* format) {
  TCleaningParser parser(TFormatSettings::Iso());
  for (auto _ : state)
    benchmark::DoNotOptimize(parser.PrepareDateValue(value, format, false, "d", TDateOrder::DayMonthYear));
}
BENCHMARK_CAPTURE(BM_PrepareDateValueInCellOrder, NoFormatDate, "05-03-2024", "");
BENCHMARK_CAPTURE(BM_PrepareDateValueInCellOrder, DefaultFormatDateTime, "05-03-2024 10:11", "yyyy-mm-dd hh24:mi:ss");

void BM_NormalizeDetectPerRecord(benchmark::State& state) {
  TCleaningParser parser(TFormatSettings::Iso());
  size_t i = 0;
  for (auto _ : state)
    benchmark::DoNotOptimize(parser.NormalizeDateText(Values[i++ % std::size(Values)], "Detect per record"));
}
BENCHMARK(BM_NormalizeDetectPerRecord);

// A hostile cell: a digit, a long run of blanks, a letter. Its cost grows
// with its length, linearly (state.range(0) blanks).
void BM_DetectHostileValue(benchmark::State& state) {
  TDateFormatDetector detector;
  std::string value = "1" + std::string(static_cast<size_t>(state.range(0)), ' ') + "A";
  for (auto _ : state) benchmark::DoNotOptimize(detector.Detect(value));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_DetectHostileValue)->RangeMultiplier(4)->Range(512, 32767)->Complexity();

void BM_DetectColumnOfTenSamples(benchmark::State& state) {
  TDateFormatParser parser(TFormatSettings::Iso());
  TSampleRows rows(10, TSampleRow{"2020-01-02 10:20:30"});
  for (auto _ : state) benchmark::DoNotOptimize(parser.DetectColumnDatabaseFormat(rows, 0));
}
BENCHMARK(BM_DetectColumnOfTenSamples);

// Ten date cells whose layout no format of the detector writes: every
// format is tried on them before the default is taken (once per load).
void BM_DetectColumnOfTenDateCells(benchmark::State& state) {
  TDateFormatParser parser(TFormatSettings::Iso());
  TSampleRows rows(10, TSampleRow{"05-03-2024 10:11"});
  rows.DateLayouts = {{TDateOrder::DayMonthYear, true}};
  for (auto _ : state) benchmark::DoNotOptimize(parser.DetectColumnDatabaseFormat(rows, 0));
}
BENCHMARK(BM_DetectColumnOfTenDateCells);

// Settings that write dates day first with dots, as German ones do.
TFormatSettings DayFirstSettings() {
  TFormatSettings fs = TFormatSettings::Iso();
  fs.ShortDateFormat = "dd.mm.yyyy";
  fs.DateSeparator = '.';
  return fs;
}

// Reports the heap allocations per iteration since start.
void CountAllocations(benchmark::State& state, long long start) {
  state.counters["allocs/value"] = benchmark::Counter(static_cast<double>(gAllocations.load() - start),
                                                      benchmark::Counter::kAvgIterations);
}

// A date text in the running settings' own layout, read without a format
// of its column: every value of such a column takes this path.
void BM_ReadDateTextSettingsLayout(benchmark::State& state, const char* value) {
  const TFormatSettings fs = DayFirstSettings();
  std::string out;
  out.reserve(64);
  const long long start = gAllocations.load();
  for (auto _ : state) benchmark::DoNotOptimize(ReadDateText(value, fs, false, out));
  CountAllocations(state, start);
}
BENCHMARK_CAPTURE(BM_ReadDateTextSettingsLayout, Date, "01.03.2024");
BENCHMARK_CAPTURE(BM_ReadDateTextSettingsLayout, DateTime, "01.03.2024 13:45:30");

// The same value as a load prepares it for the database, under those
// running settings.
void BM_PrepareDateValueSettingsLayout(benchmark::State& state, const char* value) {
  const TFormatSettings kept = DefaultFormatSettings();
  SetDefaultFormatSettings(DayFirstSettings());
  TCleaningParser parser(DayFirstSettings());
  const std::string text = value, format, field = "d";
  benchmark::DoNotOptimize(parser.PrepareDateValue(text, format, false, field));
  const long long start = gAllocations.load();
  for (auto _ : state) benchmark::DoNotOptimize(parser.PrepareDateValue(text, format, false, field));
  CountAllocations(state, start);
  SetDefaultFormatSettings(kept);
}
BENCHMARK_CAPTURE(BM_PrepareDateValueSettingsLayout, Date, "01.03.2024");
BENCHMARK_CAPTURE(BM_PrepareDateValueSettingsLayout, DateTime, "01.03.2024 13:45:30");
}  // namespace

BENCHMARK_MAIN();
