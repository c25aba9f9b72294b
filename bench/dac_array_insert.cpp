// Array execution speed: 1,000,000 rows of 10 mixed columns inserted through
// TDacQuery parameter arrays into SQLite and PostgreSQL, beside a
// hand-written sqlite3 prepared-statement loop in one transaction. The two
// SQLite contenders take turns over a few rounds, each into a new file, so
// that neither always meets the cold cache; the best round of each counts.
//
// PostgreSQL: the server named by TALLOWIN_PG_ENV (a pg.env file of the test
// fixture), else a throwaway one started with tests/support/pg-server from
// the current folder (make bench runs from the top folder); skipped with a
// message when neither is there.
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "BenchPgServer.h"
#include "app/DateUtils.h"
#include "app/StringList.h"
#include "app/SysUtils.h"
#include "dac/DacConnection.h"
#include "dac/DacError.h"
#include "dac/DacQuery.h"

namespace {

// DacArrayInsert writes whole chunks only, so this must stay a multiple of kChunk: 1,000,000 /
// 5,000 gives 200 full executions with no partial last chunk.
constexpr int kRows = 1000000;
// This is both the parameter array size and the rows sent by each Execute.
constexpr int kChunk = 5000;
// Odd rounds run the hand-written loop first and even rounds run the array insert first. With 3
// rounds, the hand loop leads twice.
constexpr int kRounds = 3;

// Both contenders and both servers create the table with this text. Each run needs a database
// where bench_rows is absent.
const char* const kCreate =
    "CREATE TABLE bench_rows (id integer, big bigint, amount double precision, name varchar(40), note varchar(80), "
    "day date, stamp timestamp, flag boolean, price numeric(12,2), extra varchar(40))";
// The placeholders follow column order. DacArrayInsert sets parameter types by position, so
// reordering them would mistype the columns.
const char* const kInsert =
    "INSERT INTO bench_rows VALUES (:id, :big, :amount, :name, :note, :day, :stamp, :flag, :price, :extra)";

// The values of row i, the same for every contender.
struct TRowText {
  std::string Name, Note, Day, Stamp, Price, Extra;
  // Only the four plain texts are filled here, because the array insert passes dates as
  // date-times. For example, row 123456 gives Price "23456.56" (123456 % 100000 = 23456, 123456 %
  // 100 = 56).
  void Make(int i) {
    char buf[96];
    Name.assign(buf, static_cast<size_t>(std::snprintf(buf, sizeof buf, "name %d", i)));
    Note.assign(buf, static_cast<size_t>(std::snprintf(buf, sizeof buf, "a somewhat longer note for row %d", i)));
    Price.assign(buf, static_cast<size_t>(std::snprintf(buf, sizeof buf, "%d.%02d", i % 100000, i % 100)));
    Extra.assign(buf, static_cast<size_t>(std::snprintf(buf, sizeof buf, "x%d", i)));
  }
  // The day and stamp as the texts SQLite keeps them in.
  void MakeDateTexts(int i) {
    char buf[96];
    // For row 13 this gives Day "2024-02-14" and Stamp "2024-02-14 13:13:01", with seconds (13 /
    // 7) % 60 = 1. RowStamp builds the same fields, so both contenders store equal values.
    Day.assign(buf, static_cast<size_t>(std::snprintf(buf, sizeof buf, "2024-%02d-%02d", i % 12 + 1, i % 28 + 1)));
    Stamp.assign(buf, static_cast<size_t>(std::snprintf(buf, sizeof buf, "2024-%02d-%02d %02d:%02d:%02d", i % 12 + 1,
                                                        i % 28 + 1, i % 24, i % 60, (i / 7) % 60)));
  }
};

// The day and stamp of row i as date-times.
TDateTime RowDay(int i) { return EncodeDate(2024, i % 12 + 1, i % 28 + 1); }
TDateTime RowStamp(int i) { return RowDay(i) + EncodeTime(i % 24, i % 60, (i / 7) % 60, 0); }

double Seconds(std::chrono::steady_clock::time_point from) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

// Creates bench_rows on the given connection, so the table must not exist yet. It times only the
// transaction, from StartTransaction through Commit, including the building of each row. It
// returns rows per second over kRows.
double DacArrayInsert(TDacConnection& c) {
  c.ExecSQL(kCreate);
  TDacQuery q(&c);
  q.SetSQL(kInsert);
  q.Prepare();
  TDacParams& p = q.Params();
  const TFieldType types[] = {ftInteger, ftLargeint, ftFloat,   ftString, ftString,
                              ftDate,    ftDateTime, ftBoolean, ftString, ftString};
  // types holds 10 entries, matched to the 10 placeholders of kInsert.
  for (int i = 0; i < p.Count(); ++i) p[i].SetDataType(types[i]);
  p.SetArraySize(kChunk);
  TRowText t;
  auto start = std::chrono::steady_clock::now();
  c.StartTransaction();
  for (int base = 0; base < kRows; base += kChunk) {
    for (int k = 0; k < kChunk; ++k) {
      int i = base + k;
      // The moves below empty t's strings, so Make must refill all of them on every row.
      t.Make(i);
      p[0].Item(k).SetInteger(i);
      p[1].Item(k).SetInteger(int64_t(i) * 1000003);
      p[2].Item(k).SetFloat(i * 0.25);
      p[3].Item(k).SetText(std::move(t.Name));
      p[4].Item(k).SetText(std::move(t.Note));
      p[5].Item(k).SetDateTime(RowDay(i));
      p[6].Item(k).SetDateTime(RowStamp(i));
      p[7].Item(k).SetBoolean(i % 2 == 0);
      p[8].Item(k).SetText(std::move(t.Price));
      // Rows 0, 3, 6 and so on get null. Since 5000 % 3 = 2, the same item k is null in some
      // chunks and text in others, so Clear is set explicitly for each item in every chunk.
      if (i % 3) p[9].Item(k).SetText(std::move(t.Extra));
      else p[9].Item(k).Clear();
    }
    // All kChunk rows go out in one execution inside the single transaction begun above.
    q.Execute(kChunk);
  }
  c.Commit();
  return kRows / Seconds(start);
}

double HandWrittenSqlite(const std::string& file) {
  sqlite3* db = nullptr;
  sqlite3_open(file.c_str(), &db);
  sqlite3_exec(db, kCreate, nullptr, nullptr, nullptr);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO bench_rows VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)", -1, &st, nullptr);
  TRowText t;
  auto start = std::chrono::steady_clock::now();
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  for (int i = 0; i < kRows; ++i) {
    t.Make(i);
    t.MakeDateTexts(i);
    sqlite3_bind_int64(st, 1, i);
    sqlite3_bind_int64(st, 2, int64_t(i) * 1000003);
    sqlite3_bind_double(st, 3, i * 0.25);
    // With SQLITE_STATIC, SQLite keeps pointers into t's strings. This holds because t changes
    // only after sqlite3_step and sqlite3_reset have finished with the row.
    sqlite3_bind_text(st, 4, t.Name.data(), static_cast<int>(t.Name.size()), SQLITE_STATIC);
    sqlite3_bind_text(st, 5, t.Note.data(), static_cast<int>(t.Note.size()), SQLITE_STATIC);
    sqlite3_bind_text(st, 6, t.Day.data(), static_cast<int>(t.Day.size()), SQLITE_STATIC);
    sqlite3_bind_text(st, 7, t.Stamp.data(), static_cast<int>(t.Stamp.size()), SQLITE_STATIC);
    // The boolean is stored as the integer 1 or 0.
    sqlite3_bind_int64(st, 8, i % 2 == 0);
    sqlite3_bind_text(st, 9, t.Price.data(), static_cast<int>(t.Price.size()), SQLITE_STATIC);
    if (i % 3) sqlite3_bind_text(st, 10, t.Extra.data(), static_cast<int>(t.Extra.size()), SQLITE_STATIC);
    else sqlite3_bind_null(st, 10);
    // A failed row is reported and the loop goes on. The rate still counts all kRows.
    if (sqlite3_step(st) != SQLITE_DONE) std::fprintf(stderr, "sqlite3: %s\n", sqlite3_errmsg(db));
    sqlite3_reset(st);
  }
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  // The rate is taken before finalize and close, so teardown is not timed.
  double rate = kRows / Seconds(start);
  sqlite3_finalize(st);
  sqlite3_close(db);
  return rate;
}

// The best rows/s of the two SQLite contenders over kRounds alternating rounds.
void CompareOnSqlite(const std::string& folder) {
  double bestHand = 0, bestDac = 0;
  for (int round = 1; round <= kRounds; ++round) {
    auto hand = [&] {
      // Removing the file first gives every round a new, empty database for kCreate.
      std::filesystem::remove(folder + "/hand.db");
      return HandWrittenSqlite(folder + "/hand.db");
    };
    auto dac = [&] {
      std::filesystem::remove(folder + "/dac.db");
      TDacConnection sqlite;
      sqlite.SetProviderName("SQLite");
      sqlite.SetDatabase(folder + "/dac.db");
      sqlite.Connect();
      return DacArrayInsert(sqlite);
    };
    double h = 0, d = 0;
    if (round % 2) {
      h = hand();
      d = dac();
    } else {
      d = dac();
      h = hand();
    }
    std::printf("SQLite round %d: hand-written loop %10.0f rows/s, array execution %10.0f rows/s\n", round, h, d);
    // Only the fastest round of each contender counts.
    bestHand = std::max(bestHand, h);
    bestDac = std::max(bestDac, d);
  }
  std::printf("SQLite, hand-written sqlite3 prepared loop: %10.0f rows/s (best of %d)\n", bestHand, kRounds);
  std::printf("SQLite, TDacQuery array execution:         %10.0f rows/s (best of %d; %.0f%% of the hand-written loop)\n",
              bestDac, kRounds, 100.0 * bestDac / bestHand);
}

}  // namespace

int main() {
  std::string folder = std::filesystem::temp_directory_path().string() + "/tallowin-bench-dac";
  // This clears files left by an earlier run of the same fixed folder name.
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  CompareOnSqlite(folder);
  std::filesystem::remove_all(folder);

  bool started = false;
  std::string stateDir;
  // BenchPgEnvFile fills started and stateDir. They decide below whether a server gets stopped and
  // its folder removed.
  std::string env = BenchPgEnvFile(started, stateDir, "tallowin-bench-pg");
  if (env.empty()) {
    std::printf("PostgreSQL: skipped (no server: set TALLOWIN_PG_ENV or run from the top folder with PostgreSQL installed)\n");
  } else {
    try {
      TStringList s;
      s.LoadFromFile(env);
      TDacConnection pg;
      pg.SetProviderName("PostgreSQL");
      pg.SetServer(s.Values("host"));
      pg.SetPort(StrToInt(s.Values("port")));
      pg.SetDatabase(s.Values("dbname"));
      pg.SetUsername(s.Values("user"));
      pg.SetPassword(s.Values("password"));
      pg.Connect();
      // The table is dropped first, since DacArrayInsert's CREATE needs bench_rows absent.
      pg.ExecSQL("DROP TABLE IF EXISTS bench_rows");
      double rate = DacArrayInsert(pg);
      pg.ExecSQL("DROP TABLE bench_rows");
      std::printf("PostgreSQL, TDacQuery array execution:     %10.0f rows/s\n", rate);
    } catch (const Exception& e) {
      std::printf("PostgreSQL: failed: %s\n", e.what());
    }
    if (started) {
      std::system(("tests/support/pg-server stop " + stateDir).c_str());
      std::filesystem::remove_all(stateDir);
    }
  }
  // The exit status is 0 even when PostgreSQL was skipped or failed.
  return 0;
}
