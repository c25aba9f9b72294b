// The cell store under a sheet of 1,000,000 rows x 10 columns: cells added in
// row order, then walked row by row and read back by position (as the file
// source reads them), for numbers, for short texts of their own and for
// texts shared through the text table (as a shared-strings file gives them).
// Each case runs in a process of its own so that its peak memory is its own;
// memory per cell = (peak RSS after the walk - RSS before the fill) / cells.
// Timing is shown beside filling and summing a plain reserved array of
// records of a cell's size in the same process (a ratio holds, absolute
// times do not). Times are processor time of the whole process; the fill is
// also shown in wall time, since the store prepares memory on a helper
// thread (its processor time counts, its overlap shows only in wall time).
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <charconv>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "sheet/Workbook.h"

namespace {

constexpr uint32_t kRows = 1000000;
constexpr uint32_t kCols = 10;
constexpr double kCells = double{kRows} * kCols;

// Processor time of this process: the machines are shared, and wall time
// counts the waits for a processor.
struct TClock {
  static timespec Now() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t;
  }
};

double Seconds(timespec since, clockid_t clock = CLOCK_PROCESS_CPUTIME_ID) {
  timespec now{};
  clock_gettime(clock, &now);
  return double(now.tv_sec - since.tv_sec) + double(now.tv_nsec - since.tv_nsec) / 1e9;
}

timespec WallNow() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t;
}

long CurrentRssKiB() {
  FILE* f = std::fopen("/proc/self/statm", "r");
  long pages = 0, rss = 0;
  if (f) {
    if (std::fscanf(f, "%ld %ld", &pages, &rss) != 2) rss = 0;
    std::fclose(f);
  }
  return rss * (sysconf(_SC_PAGESIZE) / 1024);
}

long PeakRssKiB() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

// Reference: records of a cell's size in one plain array reserved up front,
// the floor for any store of these cells (the memory must be touched).
struct TPlainCell {
  uint32_t Row, Col;
  int32_t FormatIndex;
  uint32_t Kind;
  double Value;
};

double ArrayReference(double& fillSec, double& walkSec) {
  auto t0 = TClock::Now();
  std::vector<TPlainCell> v;
  v.reserve(static_cast<size_t>(kCells));
  for (uint32_t r = 0; r < kRows; ++r)
    for (uint32_t c = 0; c < kCols; ++c) v.push_back({r, c, 0, ckNumber, r * 0.5 + c});
  fillSec = Seconds(t0);
  t0 = TClock::Now();
  double sum = 0;
  for (const TPlainCell& x : v) sum += x.Value;
  walkSec = Seconds(t0);
  return sum;
}

int RunCase(const std::string& kind) {
  double refFill = 0, refWalk = 0;
  const double refSum = ArrayReference(refFill, refWalk);
  const long before = CurrentRssKiB();

  TsWorkbook book;
  TsWorksheet* sheet = book.AppendWorksheet("Data");
  TsStringTable& texts = book.SharedStrings();
  std::vector<TsTextRef> shared;
  if (kind == "shared-texts")
    for (int i = 0; i < 1000; ++i) shared.push_back(texts.Add("item " + std::to_string(i)));

  auto t0 = TClock::Now();
  const timespec w0 = WallNow();
  char buf[32];
  for (uint32_t r = 0; r < kRows; ++r) {
    for (uint32_t c = 0; c < kCols; ++c) {
      TCell* cell = sheet->ObtainCell(r, c);
      if (kind == "numbers") {
        cell->ContentKind = ckNumber;
        cell->NumberValue = r * 0.5 + c;
      } else if (kind == "texts") {
        // "r<row>c<col>": 9 to 10 bytes.
        char* p = buf;
        *p++ = 'r';
        p = std::to_chars(p, buf + sizeof buf, r).ptr;
        *p++ = 'c';
        p = std::to_chars(p, buf + sizeof buf, c).ptr;
        sheet->StoreCellText(*cell, std::string_view(buf, static_cast<size_t>(p - buf)));
      } else {
        sheet->StoreCellTextRef(*cell, shared[(r * kCols + c) % shared.size()]);
      }
    }
  }
  const double fillSec = Seconds(t0);
  const double fillWallSec = Seconds(w0, CLOCK_MONOTONIC);

  t0 = TClock::Now();
  double sum = 0;
  size_t bytes = 0;
  const int64_t lastRow = sheet->MaxRowIndex();
  for (int64_t r = 0; r <= lastRow; ++r) {
    for (TCell* cell : sheet->Cells().RowEnumerator(static_cast<uint32_t>(r), 0, kCols - 1)) {
      if (cell->ContentKind == ckNumber) sum += cell->NumberValue;
      else bytes += cell->Text().size();
    }
  }
  const double walkSec = Seconds(t0);

  t0 = TClock::Now();
  size_t found = 0;
  for (uint32_t r = 0; r < kRows; ++r)
    for (uint32_t c = 0; c < kCols; ++c) found += sheet->LookupCell(r, c) != nullptr;
  const double lookupSec = Seconds(t0);

  const long peak = PeakRssKiB();
  const double perCell = (peak - before) * 1024.0 / kCells;
  const double textBytes = kind == "numbers" ? 0.0 : static_cast<double>(texts.MemoryUsed());
  std::printf("%-13s CPU: fill %.3f s (array %.3f s, x%.1f; wall %.3f s)  row walk %.3f s (array %.4f s)  lookup by "
              "position %.3f s\n",
              kind.c_str(), fillSec, refFill, fillSec / refFill, fillWallSec, walkSec, refWalk, lookupSec);
  std::printf("%-13s peak RSS growth %.1f MiB = %.2f bytes/cell (whole program %.2f); cell store %.2f bytes/cell; "
              "text table %.2f bytes/cell; per cell without the text table %.2f bytes\n",
              "", (peak - before) / 1024.0, perCell, peak * 1024.0 / kCells, sheet->CellMemoryUsed() / kCells,
              textBytes / kCells, perCell - textBytes / kCells);
  if (found != static_cast<size_t>(kCells) || (sum == 0 && bytes == 0) || refSum == 0) {
    std::printf("walk mismatch\n");
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) return RunCase(argv[1]);
  std::printf("Cell store, %u rows x %u columns (targets: <= 32 bytes per number cell, <= 32 bytes + the shared "
              "text per text cell)\n",
              kRows, kCols);
  int rc = 0;
  for (const char* kind : {"numbers", "texts", "shared-texts"}) {
    std::fflush(stdout);
    const pid_t pid = fork();
    if (pid == 0) {
      execl("/proc/self/exe", argv[0], kind, static_cast<char*>(nullptr));
      _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) rc = 1;
  }
  return rc;
}
