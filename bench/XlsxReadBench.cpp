// Whole-workbook reads of a large sheet: a 1,000,000-row by 10-column .xlsx
// of numbers, dates and shared texts and the same rows as CSV, both made
// here on the first run (in a child process, so that making them does not
// count in this process's peak memory) and kept beside the program. Each is
// read by its reader into a workbook; printed are cells per second and the
// peak resident memory per cell, of the whole process and above what it held
// before the read. Each read runs three times, each in a fresh process: on a
// virtual machine the first touch of fresh memory costs very different times
// from run to run, so the median and the best are printed beside each run.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>
#include <filesystem>
#include <fstream>
#include <string>

#include "BenchWorkbook.h"
#include "sheet/Workbook.h"
#include "sheet/formats/csv/CSVParser.h"
#include "sheet/formats/csv/CSVReader.h"
#include "sheet/formats/ooxml/OOXMLReader.h"

namespace {

constexpr int kRows = 1000000;

long PeakRssKiB() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

long CurrentRssKiB() {
  std::ifstream in("/proc/self/statm");
  long size = 0, resident = 0;
  in >> size >> resident;
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// The rate of a run goes to the parent through this file, when named.
const char* gRateFile = nullptr;

template <class Reader>
void Measure(const char* what, const std::string& path) {
  const long before = CurrentRssKiB();
  TsWorkbook wb;
  wb.PrepareBeforeReading();
  wb.BeginReading();
  const auto t0 = std::chrono::steady_clock::now();
  {
    Reader reader(wb);
    reader.RegisterStandardNumberFormats();
    reader.ReadFile(path, {}, {});
  }
  const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  wb.EndReading(true);
  const double cells = static_cast<double>(wb.WorksheetAt(0)->Cells().Count());
  const double peak = static_cast<double>(PeakRssKiB()) * 1024;
  std::printf("%-5s %.0f cells in %.2f s: %.2f M cells/s; peak memory %.1f bytes/cell (%.1f above the start)\n", what,
              cells, secs, cells / secs / 1e6, peak / cells, (peak - before * 1024.0) / cells);
  if (gRateFile) {
    std::ofstream out(gRateFile);
    out << cells / secs / 1e6 << '\n';
  }
}

// The CSV tokenizer alone over the file's bytes (held in memory), as the
// reference for the whole CSV read, whose typed entry of each cell costs the
// most.
void MeasureCsvCutting(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const auto t0 = std::chrono::steady_clock::now();
  TCSVParser parser;
  parser.ChangeDelimiter(';');
  parser.AttachBytes(bytes);
  size_t cells = 0, chars = 0;
  while (parser.ReadNextCell()) {
    ++cells;
    chars += parser.CurrentCellText().size();
  }
  const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  std::printf("csv cutting only: %zu cells (%zu bytes) in %.2f s: %.2f M cells/s\n", cells, chars, secs,
              static_cast<double>(cells) / secs / 1e6);
}

}  // namespace

int main(int argc, char** argv) {
  const std::filesystem::path dir = std::filesystem::absolute(argv[0]).parent_path();
  const std::string xlsx = (dir / "read-bench-1m.xlsx").string();
  const std::string csv = (dir / "read-bench-1m.csv").string();
  EnsureBenchFiles(xlsx, csv, kRows);
  // Each reader in a process of its own, so that each peak is its own.
  const bool onlyCsv = argc > 1 && std::string(argv[1]) == "csv";
  const bool onlyXlsx = argc > 1 && std::string(argv[1]) == "xlsx";
  constexpr int kRuns = 3;
  if (!onlyCsv && !onlyXlsx) {
    const std::string rateFile = (std::filesystem::temp_directory_path() /
                                  ("tallowin-read-bench-" + std::to_string(getpid()))).string();
    for (const char* which : {"xlsx", "csv"}) {
      std::vector<double> rates;
      for (int run = 0; run < kRuns; ++run) {
        std::fflush(stdout);
        const pid_t child = fork();
        if (child == 0) {
          execl(argv[0], argv[0], which, rateFile.c_str(), static_cast<char*>(nullptr));
          _exit(1);
        }
        int status = 0;
        waitpid(child, &status, 0);
        std::ifstream in(rateFile);
        double rate = 0;
        if (in >> rate) rates.push_back(rate);
      }
      std::filesystem::remove(rateFile);
      if (rates.empty()) continue;
      std::sort(rates.begin(), rates.end());
      std::printf("%-5s median of %zu runs %.2f M cells/s, best %.2f M cells/s\n", which, rates.size(),
                  rates[rates.size() / 2], rates.back());
    }
    return 0;
  }
  if (argc > 2) gRateFile = argv[2];
  if (onlyXlsx) Measure<TsSpreadOOXMLReader>("xlsx", xlsx);
  else {
    Measure<TsCSVReader>("csv", csv);
    MeasureCsvCutting(csv);
  }
  return 0;
}
