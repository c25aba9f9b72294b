// Reads a workbook file through the read path, as the program does, and
// prints cells per second and the process's peak memory per cell. Run it
// once per file (each run is its own process, so that the peak is that
// file's): the .ods and the .xlsx that make-ods-bench.sh lets LibreOffice
// write from the same 200,000 rows by 10 columns.
//   OdsReadBench big.ods; OdsReadBench big.xlsx
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <exception>
#include <string>

#include "sheet/Workbook.h"
#include "sheet/Worksheet.h"
#include "sheet/formats/ods/OdsReader.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    // The workbooks come from LibreOffice, which a bench machine need not
    // have: without one this benchmark says how to make it and steps aside.
    std::printf("usage: %s workbook-file (bench/make-ods-bench.sh writes big.ods and big.xlsx); skipped\n",
                argv[0]);
    return 0;
  }
  RegisterOpenDocumentFormat();
  const auto start = std::chrono::steady_clock::now();
  size_t cells = 0;
  try {
    TsWorkbook workbook;
    workbook.LoadFromFileAutoDetect(argv[1]);
    for (int i = 0; i < workbook.SheetCount(); ++i) cells += workbook.WorksheetAt(i)->Cells().Count();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", argv[1], e.what());
    return 1;
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const double peakBytes = static_cast<double>(usage.ru_maxrss) * 1024.0;
  std::printf("%s: %zu cells in %.3f s, %.0f cells/s, peak memory %.1f MiB, %.1f bytes per cell\n", argv[1], cells,
              seconds, static_cast<double>(cells) / seconds, peakBytes / (1024.0 * 1024.0),
              cells ? peakBytes / static_cast<double>(cells) : 0.0);
  return 0;
}
