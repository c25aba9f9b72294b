// The whole program at work: the built tallowin loads a generated
// 200,000-row by 10-column .xlsx into an SQLite table from a saved session,
// as a scheduled load runs it, and sqlite3's .import loads the same rows as
// CSV into the same table. Printed are each one's time and peak memory (of
// the child process) and the ratio of the times, into a table of texts and
// into one typed as the cells are. The input is made on the
// first run and kept beside this program. Then the same for a workbook that
// LibreOffice wrote (every text a shared string), and a ";" CSV file of
// numbers into numeric fields (some of its columns of texts that read two
// ways, "1.234", beside one that shows the decimal mark). Without the
// sqlite3 shell the comparison steps aside with a message.
#include <fcntl.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BenchWorkbook.h"

extern char** environ;

namespace {
namespace fs = std::filesystem;

constexpr int kRows = 200000;
constexpr double kTimeTarget = 3.0;      // at most this many times .import's time
constexpr double kSecondsTarget = 1.0;   // wall time of the program's load
constexpr double kMemoryTargetMB = 100;  // peak resident memory of the program

const char* const kCreateTable =
    "CREATE TABLE t (n0 TEXT, n1 TEXT, n2 TEXT, n3 TEXT, d0 TEXT, d1 TEXT, s0 TEXT, s1 TEXT, s2 TEXT, s3 TEXT);";
// The same rows into a table typed as they are: number cells into numeric
// fields (each goes as the number it holds), date cells into date fields.
const char* const kCreateTypedTable =
    "CREATE TABLE t (n0 NUMERIC, n1 NUMERIC, n2 REAL, n3 REAL, d0 DATE, d1 DATE, s0 TEXT, s1 TEXT, s2 TEXT, "
    "s3 TEXT);";

// The CSV of numbers into numeric fields (named as the workbook's columns,
// so that one session serves both).
const char* const kCreateNumbersTable =
    "CREATE TABLE t (n0 INTEGER, n1 NUMERIC, n2 REAL, n3 REAL, d0 INTEGER, d1 NUMERIC, s0 REAL, s1 REAL, s2 "
    "NUMERIC, s3 REAL);";

struct TChildRun {
  int ExitStatus = -1;
  double Seconds = 0;     // wall time
  double CpuSeconds = 0;  // user and system time of the child
  double PeakMB = 0;
};

// Runs a program (searched on PATH) with the extra environment variables,
// its output going to outFile; the time from start to exit and the child's
// own peak resident memory.
TChildRun RunChild(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv,
                   const std::string& outFile) {
  std::vector<std::string> envStore;
  for (char** e = environ; *e; ++e) envStore.emplace_back(*e);
  envStore.insert(envStore.end(), extraEnv.begin(), extraEnv.end());
  std::vector<std::string> argStore = args;
  std::vector<char*> argv, envp;
  for (auto& a : argStore) argv.push_back(a.data());
  for (auto& e : envStore) envp.push_back(e.data());
  argv.push_back(nullptr);
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  TChildRun run;
  const auto t0 = std::chrono::steady_clock::now();
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return run;
  int status = 0;
  rusage usage{};
  while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
  }
  run.Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  run.PeakMB = static_cast<double>(usage.ru_maxrss) / 1024.0;
  auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
  run.CpuSeconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
  if (WIFEXITED(status)) run.ExitStatus = WEXITSTATUS(status);
  return run;
}

bool OnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::string paths = path ? path : "";
  size_t start = 0;
  while (start <= paths.size()) {
    size_t end = paths.find(':', start);
    if (end == std::string::npos) end = paths.size();
    const fs::path candidate = fs::path(paths.substr(start, end - start)) / program;
    if (access(candidate.c_str(), X_OK) == 0) return true;
    start = end + 1;
  }
  return false;
}

// Runs SQL on the database file; the first column of the last row, as text.
std::string Sql(const std::string& db, const std::string& sql) {
  sqlite3* h = nullptr;
  std::string result;
  if (sqlite3_open(db.c_str(), &h) == SQLITE_OK) {
    sqlite3_exec(
        h, sql.c_str(),
        [](void* out, int n, char** values, char**) {
          if (n > 0 && values[0]) *static_cast<std::string*>(out) = values[0];
          return 0;
        },
        &result, nullptr);
  }
  sqlite3_close(h);
  return result;
}

std::string FileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteText(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

void Print(const char* what, const TChildRun& run) {
  std::printf("%-22s %7.2f s (CPU %6.2f s)  %8.0f rows/s  peak memory %6.1f MB\n", what, run.Seconds,
              run.CpuSeconds, kRows / run.Seconds, run.PeakMB);
}


// Loads one workbook (sheet "Data") and its CSV twin: the program from a
// saved session, sqlite3 with .import; false when either failed.
bool Compare(const fs::path& dir, const std::string& title, const std::string& xlsx, const std::string& csv,
             const std::string& sheet, const char* createTable = kCreateTable) {
  // A run's folder: the per-user folder (target kind SQLite), the session and the databases.
  const fs::path work = dir / "load-bench-run";
  fs::remove_all(work);
  fs::create_directories(work / "home");
  WriteText((work / "home" / "config.ini").string(), "[DBImport]\r\nTargetDBType=SQLite\r\n");
  const std::string db = (work / "tallowin.db").string();
  Sql(db, createTable);
  const std::string session = (work / "load.xlf").string();
  WriteText(session, "[Load]\r\nConvertType=ExcelToTable\r\nSourceType=Excel\r\nDestType=Table\r\nSourceFile=" + xlsx +
                         "\r\nSheet=" + sheet + "\r\nHeader=0\r\nDestTable=t\r\nLoadType=0\r\n"
                         "DestFields=n0***|n1***|n2***|n3***|d0***|d1***|s0***|s1***|s2***|s3***\r\n"
                         "[TargetDB]\r\nDBType=SQLite\r\nDatabase=" + db + "\r\n");
  const std::string log = (work / "run.log").string();
  std::printf("%s: %d rows by %d columns: %s (%.1f MB)\n", title.c_str(), kRows, kBenchCols, xlsx.c_str(),
              static_cast<double>(fs::file_size(xlsx)) / 1e6);

  const TChildRun program = RunChild({TALLOWIN_EXE, "session=" + session, "logfile=" + log},
                                     {"TALLOWIN_HOME=" + (work / "home").string()}, (work / "tallowin.out").string());
  const std::string loaded = Sql(db, "SELECT count(*) FROM t;");
  if (program.ExitStatus != 0 || loaded != std::to_string(kRows)) {
    std::printf("The load failed (exit status %d, %s rows in the table):\n%s%s\n", program.ExitStatus,
                loaded.c_str(), FileText((work / "tallowin.out").string()).c_str(), FileText(log).c_str());
    return false;
  }
  Print("tallowin session=", program);

  if (!OnPath("sqlite3")) {
    std::printf("sqlite3 (the shell) is not installed: no comparison with .import.\n");
    fs::remove_all(work);
    return true;
  }
  const std::string plain = (work / "import.db").string();
  Sql(plain, createTable);
  const TChildRun import = RunChild({"sqlite3", plain, ".mode csv", ".separator ;", ".import " + csv + " t"}, {},
                                    (work / "sqlite3.out").string());
  const std::string imported = Sql(plain, "SELECT count(*) FROM t;");
  if (import.ExitStatus != 0 || imported != std::to_string(kRows)) {
    std::printf("sqlite3 .import failed (exit status %d, %s rows):\n%s\n", import.ExitStatus, imported.c_str(),
                FileText((work / "sqlite3.out").string()).c_str());
    return false;
  }
  Print("sqlite3 .import (CSV)", import);
  // Wall time is the target; CPU time is printed beside it because a busy
  // machine stretches wall times unevenly.
  const double ratio = program.Seconds / import.Seconds;
  std::printf("time: %.2f s (target at most %.1f s): %s; %.2f times .import (CPU time %.2f times; target at most %.0f): %s\n",
              program.Seconds, kSecondsTarget, program.Seconds <= kSecondsTarget ? "met" : "NOT met", ratio,
              program.CpuSeconds / import.CpuSeconds, kTimeTarget, ratio <= kTimeTarget ? "met" : "NOT met");
  std::printf("peak memory %.1f MB (target under %.0f MB): %s\n", program.PeakMB, kMemoryTargetMB,
              program.PeakMB < kMemoryTargetMB ? "met" : "NOT met");
  fs::remove_all(work);
  return true;
}
}  // namespace

// Numbers as a German or an American export writes them: whole numbers,
// decimals with a point, and in s0 and s1 texts of one "." before three
// digits, which read two ways, beside a last row that shows the mark.
bool EnsureNumbersCsv(const std::string& csv) {
  if (fs::exists(csv)) return true;
  std::string text;
  text.reserve(static_cast<size_t>(kRows) * 80);
  char line[256];
  for (int i = 0; i < kRows; ++i) {
    const bool last = i == kRows - 1;
    std::snprintf(line, sizeof line, "%d;%d.%02d;%d.%d;-%d.%03d;%d;%d.%d;%s;%s;%d.%04d;%d.%d\n", i, i % 9973,
                  i % 100, i % 1000, i % 7, i % 100, i % 1000, i * 3, i % 512, i % 3, last ? "2,5" : "1.234",
                  last ? "0,5" : "12.500", i % 77, i % 10000, i % 41, i % 9);
    text += line;
  }
  WriteText(csv, text);
  return fs::exists(csv);
}

int main(int, char** argv) {
  const fs::path dir = fs::absolute(argv[0]).lexically_normal().parent_path();
  const std::string xlsx = (dir / "load-bench-200k.xlsx").string();
  const std::string csv = (dir / "load-bench-200k.csv").string();
  if (!fs::exists(TALLOWIN_EXE)) {
    std::printf("%s is not built: the whole-program load is not measured.\n", TALLOWIN_EXE);
    return 0;
  }
  if (!EnsureBenchFiles(xlsx, csv, kRows)) {
    std::printf("Could not make the input workbook %s.\n", xlsx.c_str());
    return 1;
  }
  if (!Compare(dir, "Generated workbook", xlsx, csv, "Data")) return 1;
  if (!Compare(dir, "Generated workbook into typed columns", xlsx, csv, "Data", kCreateTypedTable)) return 1;
  const std::string numbers = (dir / "load-bench-numbers-200k.csv").string();
  if (!EnsureNumbersCsv(numbers)) {
    std::printf("Could not make the CSV file of numbers %s.\n", numbers.c_str());
    return 1;
  }
  if (!Compare(dir, "CSV of numbers into numeric fields", numbers, numbers, "load-bench-numbers-200k",
               kCreateNumbersTable))
    return 1;

  // The same kind of rows as LibreOffice writes them (every text a shared
  // string), made once by bench/make-lo-workbook.sh when LibreOffice is
  // installed.
  const std::string loXlsx = (dir / "load-bench-lo-200k.xlsx").string();
  const std::string loCsv = (dir / "load-bench-lo-200k.csv").string();
  if (!fs::exists(loXlsx) || !fs::exists(loCsv)) {
    if (!OnPath("soffice")) {
      std::printf("LibreOffice is not installed: the LibreOffice-written workbook is not measured.\n");
      return 0;
    }
    const TChildRun made = RunChild({"sh", std::string(TALLOWIN_BENCH_DIR) + "/make-lo-workbook.sh", loXlsx, loCsv,
                                     std::to_string(kRows)},
                                    {}, (dir / "make-lo-workbook.out").string());
    if (made.ExitStatus != 0 || !fs::exists(loXlsx)) {
      std::printf("Could not make the LibreOffice-written workbook:\n%s\n",
                  FileText((dir / "make-lo-workbook.out").string()).c_str());
      return 1;
    }
  }
  return Compare(dir, "LibreOffice-written workbook", loXlsx, loCsv, "lo-bench") ? 0 : 1;
}
