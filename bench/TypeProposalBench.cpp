// Proposing the column types of a new table reads every row of the source:
// for the everyday 200,000-row by 10-column .xlsx it must cost at most one
// read of the file. Printed are the time of the read that choosing the
// file makes (the workbook parsed, the sample rows taken), the time of the
// proposal after it (every row's cells walked), how often the file was
// parsed for the proposal, and the ratio of the two times (target: at most
// 1). Best of three runs each; the workbook is made on the first run and
// kept beside this program.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "BenchWorkbook.h"
#include "app/SysUtils.h"
#include "db/NumberFormatParser.h"
#include "files/ExcelReader.h"
#include "files/ExcelSourceOptions.h"
#include "sheet/formats/ooxml/OOXMLReader.h"

namespace {
constexpr int kRows = 200000;
constexpr int kRuns = 3;

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}
}  // namespace

int main(int /*argc*/, char** argv) {
  const std::filesystem::path dir = std::filesystem::absolute(argv[0]).parent_path();
  const std::string xlsx = (dir / "proposal-bench-200k.xlsx").string();
  const std::string csv = (dir / "proposal-bench-200k.csv").string();
  if (!EnsureBenchFiles(xlsx, csv, kRows)) {
    std::fprintf(stderr, "cannot make %s\n", xlsx.c_str());
    return 1;
  }
  RegisterOOXMLFormat();
  double bestRead = 1e9, bestPropose = 1e9;
  int parses = -1;
  std::string types;
  for (int run = 0; run < kRuns; ++run) {
    TExcelSourceOptions options;
    options.SetSourceFile(xlsx);
    options.Header = false;
    auto t0 = std::chrono::steady_clock::now();
    options.AfterLoad();
    bestRead = std::min(bestRead, Seconds(t0));
    const int before = options.GetExcelReader()->GetExcelObject().GetParseCount();
    t0 = std::chrono::steady_clock::now();
    if (!options.BuildTableStruct({}, TLoadNumberTextReader(0))) return 1;
    bestPropose = std::min(bestPropose, Seconds(t0));
    parses = options.GetExcelReader()->GetExcelObject().GetParseCount() - before;
    types = JoinStrings(options.GetFieldTypeList().Items(), " ");
  }
  const double ratio = bestPropose / bestRead;
  std::printf("types: %s\n", types.c_str());
  std::printf("read of the file (choosing it): %.3f s\n", bestRead);
  std::printf("proposal of the types (every row): %.3f s, %d more parses of the file\n", bestPropose, parses);
  std::printf("proposal / read: %.2f (target: at most 1): %s\n", ratio,
              ratio <= 1.0 && parses == 0 ? "met" : "NOT MET");
  return 0;
}
