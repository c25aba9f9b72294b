// The database writer's load speed: 1,000,000 converted rows of 10 mixed
// columns (the texts a converter hands over) written by TDacDBWriter in each
// write mode, beside a reference in the same run: into SQLite a hand-written
// sqlite3 prepared loop in one transaction that converts the same texts
// itself; into PostgreSQL a hand-written COPY of the same texts. Each pair
// takes turns over a few rounds; the best round of each counts.
//
// PostgreSQL: the server named by TALLOWIN_PG_ENV (a pg.env file of the test
// fixture), else a throwaway one started with tests/support/pg-server from
// the current folder; skipped with a message when neither is there. MariaDB
// the same way (TALLOWIN_MYSQL_ENV, tests/support/mariadb-server): batches
// over fewer rows (TALLOWIN_BENCH_MYSQL_ROWS, 200,000), no reference.
//
// The load types Update and Upsert write row by row: on every kind an
// Upsert of 10,000 rows over a table that holds half of their keys, on
// SQLite also into a table without a unique key on the key column.
#include <libpq-fe.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "BenchPgServer.h"
#include "app/StringList.h"
#include "app/SysUtils.h"
#include "app/Utils.h"
#include "dac/DacConnection.h"
#include "db/DBDateFormatParser.h"
#include "db/DBObjectFactory.h"
#include "db/DBTableStruct.h"
#include "db/DacDBWriter.h"

namespace {

// TALLOWIN_BENCH_ROWS and TALLOWIN_BENCH_ROUNDS make a shorter run.
int EnvInt(const char* name, int fallback) {
  const char* v = std::getenv(name);
  return v && std::atoi(v) > 0 ? std::atoi(v) : fallback;
}
const int kRows = EnvInt("TALLOWIN_BENCH_ROWS", 1000000);
const int kRounds = EnvInt("TALLOWIN_BENCH_ROUNDS", 3);
constexpr int kColumns = 10;

const char* const kCreate =
    "CREATE TABLE bench_load (id integer, big bigint, amount double precision, name varchar(40), note varchar(80), "
    "day date, stamp timestamp, flag boolean, price numeric(12,2), extra varchar(40))";

// The ten texts of row i, as a converter hands them to a writer.
struct TRowTexts {
  std::string V[kColumns];
  void Make(int i) {
    char buf[96];
    auto put = [&](int c, int n) { V[c].assign(buf, static_cast<size_t>(n)); };
    put(0, std::snprintf(buf, sizeof buf, "%d", i));
    put(1, std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(i) * 1000003));
    put(2, std::snprintf(buf, sizeof buf, "%d.25", i / 4));
    put(3, std::snprintf(buf, sizeof buf, "name %d", i));
    put(4, std::snprintf(buf, sizeof buf, "a somewhat longer note for row %d", i));
    put(5, std::snprintf(buf, sizeof buf, "2024-%02d-%02d", i % 12 + 1, i % 28 + 1));
    put(6, std::snprintf(buf, sizeof buf, "2024-%02d-%02d %02d:%02d:%02d", i % 12 + 1, i % 28 + 1, i % 24, i % 60,
                         (i / 7) % 60));
    V[7] = i % 2 ? "1" : "0";
    put(8, std::snprintf(buf, sizeof buf, "%d.%02d", i % 100000, i % 100));
    if (i % 3)
      put(9, std::snprintf(buf, sizeof buf, "x%d", i));
    else
      V[9] = "null";
  }
};

// This process's CPU time: on a machine busy with other work a fairer
// measure of the SQLite pair (all of whose work runs in this process) than
// the clock on the wall.
double CpuSeconds() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }
// rows per CPU second of the last SQLite measurement
double gCpuRate = 0;

// CPU seconds a process of this machine has used (the PostgreSQL server's
// backend of a connection), from /proc; 0 when it cannot be read.
double ProcessCpuSeconds(long pid) {
  std::FILE* f = std::fopen(("/proc/" + std::to_string(pid) + "/stat").c_str(), "r");
  if (!f) return 0;
  char buf[1024];
  size_t n = std::fread(buf, 1, sizeof buf - 1, f);
  std::fclose(f);
  buf[n] = 0;
  const char* p = std::strrchr(buf, ')');
  unsigned long long utime = 0, stime = 0;
  // After the name: state, then fields 4..13, then utime and stime.
  if (!p || std::sscanf(p + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu", &utime, &stime) != 2) return 0;
  return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}
// server CPU seconds of the last PostgreSQL measurement of the writer and of COPY
double gServerCpu = 0, gCopyServerCpu = 0;

double Seconds(std::chrono::steady_clock::time_point from) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

// The writer's modes measured: the one the load type picks, and those a
// write-mode setting reaches. Simple upsert sends two statements a row, each
// committing alone, so it runs over fewer rows (TALLOWIN_BENCH_UPSERT_ROWS).
constexpr const char* kModes[] = {"batch_operate", "loader", "values_array", "simple_upsert"};
constexpr int kModeCount = 4;
// TALLOWIN_BENCH_MODES (names joined by ",") measures only those modes.
bool Measured(int m) {
  const char* only = std::getenv("TALLOWIN_BENCH_MODES");
  if (!only || !*only) return true;
  TStringList names;
  SplitToStrings(only, ',', names);
  return names.IndexOf(kModes[m]) >= 0;
}
const int kUpsertRows = std::min(kRows, EnvInt("TALLOWIN_BENCH_UPSERT_ROWS", 2000));
// The load type Upsert writes row by row: 10,000 rows over a table that
// holds half of their keys (TALLOWIN_BENCH_PG_UPSERT_ROWS, on every kind); in
// TALLOWIN_BENCH_MODES its name is "upsert_row_by_row".
const int kPgUpsertRows = EnvInt("TALLOWIN_BENCH_PG_UPSERT_ROWS", 10000);
const int kMySqlRows = EnvInt("TALLOWIN_BENCH_MYSQL_ROWS", 200000);
bool MeasuredUpsertRowByRow() {
  const char* only = std::getenv("TALLOWIN_BENCH_MODES");
  if (!only || !*only) return true;
  TStringList names;
  SplitToStrings(only, ',', names);
  return names.IndexOf("upsert_row_by_row") >= 0;
}

// rows/s of the writer in a write mode into the side's connection, which holds bench_load.
double WriterLoad(TDBObjectFactory& side, const std::string& mode, int batchRows = kRows) {
  const bool upsert = mode == "simple_upsert";
  const int rows = upsert ? kUpsertRows : batchRows;
  // The update of each row looks its key up.
  if (upsert) side.GetConnection()->ExecSQL("CREATE UNIQUE INDEX bench_load_id ON bench_load (id)");
  TDBTableStruct st;
  st.SetDBObjectFactory(&side);
  st.TableName = "bench_load";
  st.FillStruct();
  st.LoadType = upsert ? "Upsert" : "Append";
  st.Key = "id";
  st.DateFormats = {"day=yyyy-mm-dd", "stamp=yyyy-mm-dd hh24:mi:ss"};
  TDacDBWriter writer;
  writer.SetConnection(side.GetConnection());
  writer.SetTableStruct(&st);
  writer.SetModeByLoadType(true);
  if (mode != "batch_operate") writer.SetWriteMode(mode);
  TRowTexts t;
  long serverPid = 0;
  if (side.GetConnection()->ProviderName() == "PostgreSQL") {
    TDacQuery q(side.GetConnection());
    q.SetSQL("SELECT pg_backend_pid()");
    q.Open();
    serverPid = static_cast<long>(q.Fields(0).AsLargeInt());
  }
  double serverCpu = ProcessCpuSeconds(serverPid);
  auto start = std::chrono::steady_clock::now();
  double cpu = CpuSeconds();
  writer.BeforeWork();
  if (writer.GetWriteMode() != mode) std::printf("unexpected write mode %s\n", writer.GetWriteMode().c_str());
  for (int i = 0; i < rows; ++i) {
    t.Make(i);
    writer.BeginRow();
    for (int c = 0; c < kColumns; ++c) writer.SetValue(c, t.V[c]);
    writer.Write();
  }
  writer.FlushBatch();
  writer.AfterWork();
  gCpuRate = rows / (CpuSeconds() - cpu);
  double rate = rows / Seconds(start);
  gServerCpu = ProcessCpuSeconds(serverPid) - serverCpu;
  return rate;
}

// rows/s of the load type Upsert (row by row) into the side's connection,
// which holds an empty bench_load: half of the keys are there before the run.
// withKeyIndex: the key column has a unique index (the update finds its row
// through it); without one (SQLite, MariaDB) each row is updated by key and
// inserted when no row was updated, and every update scans the table.
double UpsertRowByRow(TDBObjectFactory& side, bool withKeyIndex = true) {
  TDacConnection& c = *side.GetConnection();
  if (withKeyIndex) c.ExecSQL("CREATE UNIQUE INDEX bench_load_id ON bench_load (id)");
  std::string values;
  for (int i = 0; i < kPgUpsertRows; i += 2) {
    values += (values.empty() ? "" : ",") + std::string("(") + std::to_string(i) + ",'old')";
    if (values.size() > 20000 || i + 2 >= kPgUpsertRows) {
      c.ExecSQL("INSERT INTO bench_load (id, name) VALUES " + values);
      values.clear();
    }
  }
  TDBTableStruct st;
  st.SetDBObjectFactory(&side);
  st.TableName = "bench_load";
  st.FillStruct();
  st.LoadType = "Upsert";
  st.Key = "id";
  st.DateFormats = {"day=yyyy-mm-dd", "stamp=yyyy-mm-dd hh24:mi:ss"};
  TDacDBWriter writer;
  writer.SetConnection(&c);
  writer.SetTableStruct(&st);
  writer.SetModeByLoadType(true);
  TRowTexts t;
  auto start = std::chrono::steady_clock::now();
  writer.BeforeWork();
  if (writer.GetWriteMode() != "one_by_one") std::printf("unexpected write mode %s\n", writer.GetWriteMode().c_str());
  int failed = 0;
  for (int i = 0; i < kPgUpsertRows; ++i) {
    t.Make(i);
    writer.BeginRow();
    for (int col = 0; col < kColumns; ++col) writer.SetValue(col, t.V[col]);
    try {
      writer.Write();
    } catch (const std::exception& e) {
      if (!failed++) std::printf("Upsert row %d failed: %s\n", i, e.what());
    }
  }
  writer.AfterWork();
  double rate = kPgUpsertRows / Seconds(start);
  TDacQuery q(&c);
  q.SetSQL("SELECT count(*) FROM bench_load");
  q.Open();
  if (failed || q.Fields(0).AsLargeInt() != kPgUpsertRows)
    std::printf("Upsert: %d rows failed, the table holds %lld rows\n", failed,
                static_cast<long long>(q.Fields(0).AsLargeInt()));
  return rate;
}

template <typename T>
T Parse(const std::string& s) {
  T v{};
  std::from_chars(s.data(), s.data() + s.size(), v);
  return v;
}

double HandWrittenSqlite(const std::string& file) {
  sqlite3* db = nullptr;
  sqlite3_open(file.c_str(), &db);
  sqlite3_exec(db, kCreate, nullptr, nullptr, nullptr);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO bench_load VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)", -1, &st, nullptr);
  TRowTexts t;
  auto start = std::chrono::steady_clock::now();
  double cpu = CpuSeconds();
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  auto text = [&](int index, const std::string& s) {
    sqlite3_bind_text(st, index, s.data(), static_cast<int>(s.size()), SQLITE_STATIC);
  };
  for (int i = 0; i < kRows; ++i) {
    t.Make(i);
    sqlite3_bind_int64(st, 1, Parse<int>(t.V[0]));
    sqlite3_bind_int64(st, 2, Parse<long long>(t.V[1]));
    sqlite3_bind_double(st, 3, Parse<double>(t.V[2]));
    text(4, t.V[3]);
    text(5, t.V[4]);
    text(6, t.V[5]);
    text(7, t.V[6]);
    sqlite3_bind_int64(st, 8, t.V[7] == "1");
    text(9, t.V[8]);
    if (t.V[9] == "null")
      sqlite3_bind_null(st, 10);
    else
      text(10, t.V[9]);
    if (sqlite3_step(st) != SQLITE_DONE) std::fprintf(stderr, "sqlite3: %s\n", sqlite3_errmsg(db));
    sqlite3_reset(st);
  }
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  double rate = kRows / Seconds(start);
  gCpuRate = kRows / (CpuSeconds() - cpu);
  sqlite3_finalize(st);
  sqlite3_close(db);
  return rate;
}

double HandWrittenCopy(const TStringList& s) {
  std::string conninfo = "host=" + s.Values("host") + " port=" + s.Values("port") + " dbname=" + s.Values("dbname") +
                         " user=" + s.Values("user") + " password=" + s.Values("password");
  PGconn* c = PQconnectdb(conninfo.c_str());
  if (PQstatus(c) != CONNECTION_OK) {
    std::printf("COPY: cannot connect: %s", PQerrorMessage(c));
    PQfinish(c);
    return 0;
  }
  PQclear(PQexec(c, "DROP TABLE IF EXISTS bench_load"));
  PQclear(PQexec(c, kCreate));
  PGresult* pid = PQexec(c, "SELECT pg_backend_pid()");
  long serverPid = PQresultStatus(pid) == PGRES_TUPLES_OK ? std::atol(PQgetvalue(pid, 0, 0)) : 0;
  PQclear(pid);
  double serverCpu = ProcessCpuSeconds(serverPid);
  TRowTexts t;
  auto start = std::chrono::steady_clock::now();
  PQclear(PQexec(c, "COPY bench_load FROM STDIN"));
  std::string buf;
  for (int i = 0; i < kRows; ++i) {
    t.Make(i);
    for (int col = 0; col < kColumns; ++col) {
      if (col) buf += '\t';
      if (col == 7)
        buf += t.V[7] == "1" ? "t" : "f";
      else if (t.V[col] == "null")
        buf += "\\N";
      else
        buf += t.V[col];
    }
    buf += '\n';
    if (buf.size() > 1 << 16) {
      PQputCopyData(c, buf.data(), static_cast<int>(buf.size()));
      buf.clear();
    }
  }
  if (!buf.empty()) PQputCopyData(c, buf.data(), static_cast<int>(buf.size()));
  PQputCopyEnd(c, nullptr);
  PGresult* r = PQgetResult(c);
  if (PQresultStatus(r) != PGRES_COMMAND_OK) std::printf("COPY failed: %s", PQerrorMessage(c));
  PQclear(r);
  double rate = kRows / Seconds(start);
  gCopyServerCpu = ProcessCpuSeconds(serverPid) - serverCpu;
  PQclear(PQexec(c, "DROP TABLE bench_load"));
  PQfinish(c);
  return rate;
}

void Report(const char* target, const char* reference, double bestRef, const double (&bestWriter)[kModeCount],
            double target_) {
  std::printf("%s, %s: %10.0f rows/s (best of %d)\n", target, reference, bestRef, kRounds);
  for (int m = 0; m < kModeCount; ++m)
    if (Measured(m))
      std::printf("%s, TDacDBWriter %s: %10.0f rows/s (best of %d, %d rows; %.0f%% of the reference%s)\n", target,
                kModes[m], bestWriter[m], kRounds, kModes[m] == std::string("simple_upsert") ? kUpsertRows : kRows,
                100.0 * bestWriter[m] / bestRef, m == 0 ? (", target " + std::to_string(int(target_)) + "%").c_str() : "");
}

void CompareOnSqlite(const std::string& folder) {
  double bestHand = 0, bestWriter[kModeCount] = {}, bestUpsert = 0, bestUpsertNoIndex = 0;
  double bestHandCpu = 0, bestWriterCpu[kModeCount] = {};
  for (int round = 1; round <= kRounds; ++round) {
    auto hand = [&] {
      std::filesystem::remove(folder + "/hand.db");
      double rate = HandWrittenSqlite(folder + "/hand.db");
      bestHandCpu = std::max(bestHandCpu, gCpuRate);
      return rate;
    };
    auto writer = [&](const char* mode) {
      std::filesystem::remove(folder + "/writer.db");
      TDBObjectFactory side("SQLite");
      side.GetConnection()->SetDatabase(folder + "/writer.db");
      side.GetConnection()->Connect();
      side.GetConnection()->ExecSQL(kCreate);
      return WriterLoad(side, mode);
    };
    double h = round % 2 ? hand() : 0;
    for (int m = 0; m < kModeCount; ++m) {
      if (!Measured(m)) continue;
      double w = writer(kModes[m]);
      std::printf("SQLite round %d: writer %s %10.0f rows/s\n", round, kModes[m], w);
      bestWriter[m] = std::max(bestWriter[m], w);
      bestWriterCpu[m] = std::max(bestWriterCpu[m], gCpuRate);
    }
    if (!(round % 2)) h = hand();
    std::printf("SQLite round %d: hand-written loop %10.0f rows/s\n", round, h);
    bestHand = std::max(bestHand, h);
    if (MeasuredUpsertRowByRow()) {
      for (bool index : {true, false}) {
        std::filesystem::remove(folder + "/upsert.db");
        TDBObjectFactory side("SQLite");
        side.GetConnection()->SetDatabase(folder + "/upsert.db");
        side.GetConnection()->Connect();
        side.GetConnection()->ExecSQL(kCreate);
        const char* what = index ? "(unique key index)" : "(no key index)";
        double u = 0;
        try {
          u = UpsertRowByRow(side, index);
        } catch (const Exception& e) {
          std::printf("SQLite round %d: writer Upsert row by row %s failed: %s\n", round, what, e.what());
          continue;
        }
        std::printf("SQLite round %d: writer Upsert row by row %s %10.0f rows/s\n", round, what, u);
        (index ? bestUpsert : bestUpsertNoIndex) = std::max(index ? bestUpsert : bestUpsertNoIndex, u);
      }
    }
  }
  Report("SQLite", "hand-written sqlite3 prepared loop", bestHand, bestWriter, 70);
  if (MeasuredUpsertRowByRow())
    std::printf("SQLite, TDacDBWriter Upsert row by row: %10.0f rows/s with a unique key index, %10.0f rows/s "
                "without (best of %d, %d rows, half of their keys there)\n",
                bestUpsert, bestUpsertNoIndex, kRounds, kPgUpsertRows);
  std::printf("SQLite by CPU time: hand-written loop %10.0f rows/s\n", bestHandCpu);
  for (int m = 0; m < kModeCount; ++m)
    if (Measured(m))
      std::printf("SQLite by CPU time: TDacDBWriter %s %10.0f rows/s (%.0f%% of the hand-written loop)\n", kModes[m],
                  bestWriterCpu[m], 100.0 * bestWriterCpu[m] / bestHandCpu);
}

// Connects to the server of an env file's settings and makes bench_load anew.
void FreshBenchTable(TDacConnection& c, const TStringList& s) {
  c.SetServer(s.Values("host"));
  c.SetPort(StrToInt(s.Values("port")));
  c.SetDatabase(s.Values("dbname"));
  c.SetUsername(s.Values("user"));
  c.SetPassword(s.Values("password"));
  c.Connect();
  c.ExecSQL("DROP TABLE IF EXISTS bench_load");
  c.ExecSQL(kCreate);
}

void CompareOnPostgres(const TStringList& s) {
  double bestCopy = 0, bestWriter[kModeCount] = {}, bestWriterCpu[kModeCount] = {}, bestUpsert = 0;
  for (int round = 1; round <= kRounds; ++round) {
    auto writer = [&](const char* mode) {
      TDBObjectFactory side("PostgreSQL");
      TDacConnection& c = *side.GetConnection();
      FreshBenchTable(c, s);
      double rate = std::string(mode) == "upsert_row_by_row" ? UpsertRowByRow(side) : WriterLoad(side, mode);
      c.ExecSQL("DROP TABLE bench_load");
      return rate;
    };
    if (MeasuredUpsertRowByRow()) {
      double u = writer("upsert_row_by_row");
      std::printf("PostgreSQL round %d: writer Upsert row by row %10.0f rows/s\n", round, u);
      bestUpsert = std::max(bestUpsert, u);
    }
    double h = round % 2 ? HandWrittenCopy(s) : 0;
    for (int m = 0; m < kModeCount; ++m) {
      if (!Measured(m)) continue;
      double w = writer(kModes[m]);
      std::printf("PostgreSQL round %d: writer %s %10.0f rows/s (server CPU %.2f s, client CPU %.2f s)\n", round,
                  kModes[m], w, gServerCpu, (kModes[m] == std::string("simple_upsert") ? kUpsertRows : kRows) / gCpuRate);
      bestWriter[m] = std::max(bestWriter[m], w);
      bestWriterCpu[m] = std::max(bestWriterCpu[m], gCpuRate);
    }
    if (!(round % 2)) h = HandWrittenCopy(s);
    std::printf("PostgreSQL round %d: COPY %10.0f rows/s (server CPU %.2f s)\n", round, h, gCopyServerCpu);
    bestCopy = std::max(bestCopy, h);
  }
  Report("PostgreSQL", "hand-written COPY", bestCopy, bestWriter, 50);
  if (MeasuredUpsertRowByRow())
    std::printf("PostgreSQL, TDacDBWriter Upsert row by row: %10.0f rows/s (best of %d, %d rows, half of their keys "
                "there; target 2000 rows/s)\n",
                bestUpsert, kRounds, kPgUpsertRows);
  // The client's share: rows per second of this process's own CPU time (the
  // server's time is not in it), to tell a client-bound load from a server-bound one.
  for (int m = 0; m < kModeCount; ++m)
    if (Measured(m))
      std::printf("PostgreSQL, client CPU time: TDacDBWriter %s %10.0f rows per CPU second\n", kModes[m],
                  bestWriterCpu[m]);
}

// MariaDB has no reference here: the writer's batches and its row-by-row
// Upsert, to compare one build with another.
void CompareOnMySql(const TStringList& s) {
  double bestBatch = 0, bestUpsert = 0;
  for (int round = 1; round <= kRounds; ++round) {
    auto run = [&](bool upsert) {
      TDBObjectFactory side("MySQL");
      TDacConnection& c = *side.GetConnection();
      FreshBenchTable(c, s);
      double rate = upsert ? UpsertRowByRow(side) : WriterLoad(side, "batch_operate", kMySqlRows);
      c.ExecSQL("DROP TABLE bench_load");
      return rate;
    };
    if (MeasuredUpsertRowByRow()) {
      double u = run(true);
      std::printf("MariaDB round %d: writer Upsert row by row %10.0f rows/s\n", round, u);
      bestUpsert = std::max(bestUpsert, u);
    }
    if (Measured(0)) {
      double b = run(false);
      std::printf("MariaDB round %d: writer batch_operate %10.0f rows/s\n", round, b);
      bestBatch = std::max(bestBatch, b);
    }
  }
  if (Measured(0))
    std::printf("MariaDB, TDacDBWriter batch_operate: %10.0f rows/s (best of %d, %d rows)\n", bestBatch, kRounds,
                kMySqlRows);
  if (MeasuredUpsertRowByRow())
    std::printf("MariaDB, TDacDBWriter Upsert row by row: %10.0f rows/s (best of %d, %d rows, half of their keys "
                "there)\n",
                bestUpsert, kRounds, kPgUpsertRows);
}

}  // namespace

int main() {
  RegisterDBDateFormatParsers();
  // A folder of this run's own: two runs at once must not remove each other's files.
  std::string folder = std::filesystem::temp_directory_path().string() + "/tallowin-bench-writer-" +
                       std::to_string(getpid());
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  try {
    CompareOnSqlite(folder);
  } catch (const Exception& e) {
    std::printf("SQLite: failed: %s\n", e.what());
  }
  std::filesystem::remove_all(folder);

  struct TServer {
    const char* Name;
    std::string (*EnvFile)(bool&, std::string&, const std::string&);
    const char* Script;
    const char* Folder;
    const char* EnvVar;
    void (*Compare)(const TStringList&);
  };
  const TServer servers[] = {
      {"PostgreSQL", BenchPgEnvFile, "pg-server", "tallowin-bench-pg-writer", "TALLOWIN_PG_ENV", CompareOnPostgres},
      {"MariaDB", BenchMySqlEnvFile, "mariadb-server", "tallowin-bench-mysql-writer", "TALLOWIN_MYSQL_ENV",
       CompareOnMySql},
  };
  for (const TServer& server : servers) {
    bool started = false;
    std::string stateDir;
    std::string env = server.EnvFile(started, stateDir, server.Folder);
    if (env.empty()) {
      std::printf("%s: skipped (no server: set %s or run from the top folder)\n", server.Name, server.EnvVar);
      continue;
    }
    try {
      TStringList s;
      s.LoadFromFile(env);
      server.Compare(s);
    } catch (const Exception& e) {
      std::printf("%s: failed: %s\n", server.Name, e.what());
    }
    if (started) {
      std::system(("tests/support/" + std::string(server.Script) + " stop " + stateDir).c_str());
      std::filesystem::remove_all(stateDir);
    }
  }
  return 0;
}
