// Memory of ODBC array execution when one value is long: 1,000 rows of short
// values, alone or with one long text (1 MB, 3 MB, 16 MB) or one long byte
// string (1 MB), inserted through TDacQuery parameter arrays and the
// SQLite ODBC driver, and loaded through TDacLoader. Each case runs in a
// child process of its own, so that the peak resident memory reported is
// that case's; the growth over the short-rows case is what the long value
// costs. Flat memory: a few times the value's size, not a thousand. Each
// child may take 4 GB of address space at most, so that a case gone wrong
// fails on its own instead of taxing the machine.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "app/SysUtils.h"
#include "dac/DacConnection.h"
#include "dac/DacError.h"
#include "dac/DacLoader.h"
#include "dac/DacQuery.h"
#include "dac/VirtualTable.h"

namespace {

constexpr int kRows = 1000;

// Debian's SQLite ODBC driver, named by its library (no odbcinst.ini needed).
std::string SqliteOdbcDriver() {
  for (const char* dir : {"/usr/lib/x86_64-linux-gnu/odbc", "/usr/lib/aarch64-linux-gnu/odbc", "/usr/lib/odbc"}) {
    std::string lib = std::string(dir) + "/libsqlite3odbc.so";
    if (std::filesystem::exists(lib)) return lib;
  }
  return std::string();
}

struct TCase {
  const char* Name;
  size_t TextBytes;   // the long text of row 500, 0 for none
  size_t BlobBytes;   // the long bytes of row 501, 0 for none
  bool Loader;        // through TDacLoader instead of a query's arrays
};

void RunCase(const TCase& c, const std::string& driver, const std::string& file) {
  TDacConnection conn;
  conn.SetProviderName("ODBC");
  conn.SetDatabase("Driver={" + driver + "};Database=" + file + ";");
  conn.Connect();
  conn.ExecSQL("CREATE TABLE t (id integer primary key, name varchar(40), memo text, bin blob)");
  std::string longText(c.TextBytes, 'x'), longBytes(c.BlobBytes, '\xAB');
  auto text = [&](int k) { return k == 500 && c.TextBytes ? longText : "memo " + std::to_string(k); };
  auto bytes = [&](int k) { return k == 501 && c.BlobBytes ? longBytes : std::string("\x01\x02\x03", 3); };
  if (c.Loader) {
    TVirtualTable vt;
    vt.AddField("id", ftInteger);
    vt.AddField("name", ftString, 40);
    vt.AddField("memo", ftMemo);
    vt.AddField("bin", ftBlob);
    vt.Open();
    for (int k = 0; k < kRows; ++k) {
      vt.Append();
      vt.FieldByName("id").SetAsInteger(k);
      vt.FieldByName("name").SetAsString("name " + std::to_string(k));
      vt.FieldByName("memo").SetAsString(text(k));
      vt.FieldByName("bin").SetAsBytes(bytes(k));
      vt.Post();
    }
    TDacLoader loader(&conn);
    loader.SetTableName("t");
    loader.LoadFromDataSet(vt);
  } else {
    TDacQuery q(&conn);
    q.SetSQL("INSERT INTO t (id, name, memo, bin) VALUES (:id, :name, :memo, :bin)");
    q.ParamByName("id").SetDataType(ftInteger);
    q.ParamByName("name").SetDataType(ftString);
    q.ParamByName("memo").SetDataType(ftMemo);
    q.ParamByName("bin").SetDataType(ftBlob);
    q.Params().SetArraySize(kRows);
    for (int k = 0; k < kRows; ++k) {
      q.ParamByName("id").Item(k).SetInteger(k);
      q.ParamByName("name").Item(k).SetText("name " + std::to_string(k));
      q.ParamByName("memo").Item(k).SetText(text(k));
      q.ParamByName("bin").Item(k).SetBytes(bytes(k));
    }
    q.Execute(kRows);
  }
}

}  // namespace

int main() {
  std::string driver = SqliteOdbcDriver();
  if (driver.empty()) {
    std::printf("ODBC long values: skipped (no SQLite ODBC driver; install libsqliteodbc)\n");
    return 0;
  }
  std::string folder = std::filesystem::temp_directory_path().string() + "/tallowin-bench-odbc";
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  const TCase cases[] = {
      {"short values only", 0, 0, false},      {"one 1 MB text", 1 << 20, 0, false},
      {"one 3 MB text", 3 << 20, 0, false},    {"one 16 MB text", 16 << 20, 0, false},
      {"one 1 MB byte string", 0, 1 << 20, false}, {"loader, short values only", 0, 0, true},
      {"loader, one 3 MB text", 3 << 20, 0, true},
  };
  std::printf("ODBC array execution, %d rows through the SQLite ODBC driver (peak resident memory per case)\n", kRows);
  long baseline = 0;
  for (const TCase& c : cases) {
    std::string file = folder + "/case.db";
    std::filesystem::remove(file);
    std::fflush(stdout);
    auto start = std::chrono::steady_clock::now();
    pid_t child = ::fork();
    if (child == 0) {
      rlimit space{rlim_t(4) << 30, rlim_t(4) << 30};
      ::setrlimit(RLIMIT_AS, &space);
      try {
        RunCase(c, driver, file);
      } catch (const std::exception& e) {
        std::printf("  %s: failed: %s\n", c.Name, e.what());
        std::fflush(stdout);
        ::_exit(1);
      }
      std::fflush(stdout);
      ::_exit(0);
    }
    int status = 0;
    rusage usage{};
    ::wait4(child, &status, 0, &usage);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    long peakKb = usage.ru_maxrss;
    if (!c.TextBytes && !c.BlobBytes) baseline = peakKb;
    bool ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    std::printf("  %-28s %s peak %7.1f MB (%+7.1f MB over short values), %6.2f s\n", c.Name, ok ? "ok    " : "FAILED",
                peakKb / 1024.0, (peakKb - baseline) / 1024.0, seconds);
  }
  std::filesystem::remove_all(folder);
  return 0;
}
