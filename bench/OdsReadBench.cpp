// Reads workbook files through the read path, as the program does, and
// prints cells per second and the peak memory per cell of each, then the
// ratios of the first file to the second. Each file is read in a child
// process of its own, so that each peak is that file's. Made for the .ods
// and the .xlsx that make-ods-bench.sh lets LibreOffice write from the same
// 200,000 rows by 10 columns:
//   OdsReadBench big.ods big.xlsx
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <exception>
#include <string>

#include "ChildRun.h"
#include "sheet/Workbook.h"
#include "sheet/Worksheet.h"
#include "sheet/formats/ods/OdsReader.h"
#include "sheet/formats/ooxml/OOXMLReader.h"

namespace {

struct TResult {
  double Cells = 0;
  double Seconds = 0;
  double PeakBytes = 0;
};

// Runs in the child: reads the file into the result.
int ReadOne(const char* file, TResult& r) {
  const auto start = std::chrono::steady_clock::now();
  try {
    TsWorkbook workbook;
    workbook.LoadFromFileAutoDetect(file);
    for (int i = 0; i < workbook.SheetCount(); ++i)
      r.Cells += static_cast<double>(workbook.WorksheetAt(i)->Cells().Count());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", file, e.what());
    return 1;
  }
  r.Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  r.PeakBytes = static_cast<double>(usage.ru_maxrss) * 1024.0;
  return 0;
}

bool Measure(const char* file, TResult& r) {
  return RunInChild([file](TResult& filled) { return ReadOne(file, filled); }, r);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    // The workbooks come from LibreOffice, which a bench machine need not
    // have: without one this benchmark says how to make it and steps aside.
    std::printf("usage: %s workbook-file [second-file] (bench/make-ods-bench.sh writes big.ods and big.xlsx); "
                "skipped\n",
                argv[0]);
    return 0;
  }
  RegisterOpenDocumentFormat();
  RegisterOOXMLFormat();
  TResult results[2];
  const int files = argc > 2 ? 2 : 1;
  for (int i = 0; i < files; ++i) {
    TResult& r = results[i];
    if (!Measure(argv[i + 1], r)) return 1;
    std::printf("%s: %.0f cells in %.3f s, %.0f cells/s, peak memory %.1f MiB, %.1f bytes per cell\n", argv[i + 1],
                r.Cells, r.Seconds, r.Cells / r.Seconds, r.PeakBytes / (1024.0 * 1024.0),
                r.Cells > 0 ? r.PeakBytes / r.Cells : 0.0);
  }
  if (files == 2 && results[0].Cells > 0 && results[1].Cells > 0) {
    const TResult &a = results[0], &b = results[1];
    std::printf("%s against %s: %.2f times the time per cell, %.2f times the peak memory per cell\n", argv[1],
                argv[2], (a.Seconds / a.Cells) / (b.Seconds / b.Cells),
                (a.PeakBytes / a.Cells) / (b.PeakBytes / b.Cells));
  }
  return 0;
}
