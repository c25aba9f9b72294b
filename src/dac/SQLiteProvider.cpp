// The SQLite provider over libsqlite3: the connection's Database is the file.
#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>

#include "app/DateUtils.h"
#include "app/SysUtils.h"
#include "dac/DacConnection.h"
#include "dac/DacError.h"
#include "dac/DacProvider.h"
#include "dac/DacSession.h"

namespace {

// SQLite's "database is locked" after the wait says nothing of the cause:
// another connection, most likely another program, holds the file.
[[noreturn]] void Fail(sqlite3* db) {
  int code = sqlite3_extended_errcode(db);
  std::string message = sqlite3_errmsg(db);
  if ((code & 0xff) == SQLITE_BUSY) {
    const char* file = sqlite3_db_filename(db, "main");
    message += std::string(": ") + DacFileInUseText + (file && *file ? std::string(" ") + file : std::string()) +
               "; close it or wait, then run again.";
  }
  throw EDacError(message, std::string(), code);
}

// "VARCHAR(40)" -> name "VARCHAR", args {40}.
void SplitDeclType(const std::string& decl, std::string& name, std::vector<int>& args) {
  size_t open = decl.find('(');
  name = UpperCase(Trim(decl.substr(0, open)));
  args.clear();
  if (open == std::string::npos) return;
  size_t close = decl.find(')', open);
  std::string inner = decl.substr(open + 1, close == std::string::npos ? std::string::npos : close - open - 1);
  for (const auto& part : SplitString(inner, ",")) args.push_back(StrToIntDef(Trim(part), 0));
}

bool Has(const std::string& s, const char* part) { return s.find(part) != std::string::npos; }

// The field kind of a declared column type: SQLite's affinity rules refined
// by the usual type names.
TDacFieldDef FieldFromDeclType(const std::string& column, const std::string& decl, bool unicode) {
  TDacFieldDef f;
  f.Name = column;
  std::string t;
  std::vector<int> args;
  SplitDeclType(decl, t, args);
  int a0 = args.empty() ? 0 : args[0];
  auto text = [&](TFieldType narrow, TFieldType wide) { return unicode ? wide : narrow; };
  if (Has(t, "INT")) {
    if (Has(t, "BIG") || t == "INT8") f.DataType = ftLargeint;
    else if (Has(t, "SMALL") || Has(t, "TINY") || t == "INT2") f.DataType = ftSmallint;
    else f.DataType = ftInteger;
  } else if (Has(t, "BOOL")) {
    f.DataType = ftBoolean;
  } else if (Has(t, "CHAR") || Has(t, "CLOB") || Has(t, "TEXT")) {
    bool fixed = (t == "CHAR" || t == "NCHAR" || t == "CHARACTER") && a0 > 0;
    if (fixed) f.DataType = text(ftFixedChar, ftFixedWideChar);
    else if (Has(t, "CHAR") && a0 > 0) f.DataType = text(ftString, ftWideString);
    else f.DataType = text(ftMemo, ftWideMemo);
    if (f.DataType != ftMemo && f.DataType != ftWideMemo) f.Size = a0;
  } else if (Has(t, "BINARY")) {
    f.DataType = Has(t, "VAR") ? ftVarBytes : ftBytes;
    f.Size = a0;
  } else if (t.empty() || Has(t, "BLOB")) {
    f.DataType = ftBlob;
  } else if (Has(t, "REAL") || Has(t, "FLOA") || Has(t, "DOUB")) {
    f.DataType = ftFloat;
    f.Precision = 15;
  } else if (Has(t, "TIMESTAMP")) {
    f.DataType = ftTimeStamp;
  } else if (Has(t, "DATETIME")) {
    f.DataType = ftDateTime;
  } else if (t == "DATE") {
    f.DataType = ftDate;
  } else if (t == "TIME") {
    f.DataType = ftTime;
  } else if (Has(t, "DECIMAL") || Has(t, "NUMERIC") || t == "NUMBER") {
    f.Precision = a0;
    f.Size = args.size() > 1 ? args[1] : 0;
    f.DataType = a0 > 0 && a0 <= 18 ? ftBCD : ftFMTBcd;
  } else {
    f.DataType = text(ftMemo, ftWideMemo);
  }
  return f;
}

std::string ColumnText(sqlite3_stmt* st, int i) {
  auto p = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
  return p ? std::string(p, static_cast<size_t>(sqlite3_column_bytes(st, i))) : std::string();
}

// A date held as a number, in one of the two forms SQLite's date functions
// give besides text: a Julian day (REAL, julianday()) or Unix time in seconds
// (INTEGER, unixepoch()). A number no date-time holds is an error, never a
// wrong date. A date column's declared type (DATE, DATETIME, TIMESTAMP) has
// numeric affinity, which stores a whole Julian day (a date at noon) as an
// INTEGER: an INTEGER from 1721426 to 5373484 (noon of 0001-01-01 to noon
// of 9999-12-31) is such a day, as SQLite's own 'auto' modifier reads it;
// those seconds after 1970-01-01 would be a few weeks of early 1970.
bool IsWholeJulianDay(sqlite3_int64 x) { return x >= 1721426 && x <= 5373484; }

void SetNumericDate(double x, bool unixTime, const TDacFieldDef& f, TDacValue& v) {
  constexpr double kUnixEpoch = 25569;       // 1970-01-01
  constexpr double kJulianDelta = 2415018.5;  // Julian day of 1899-12-30
  double d = unixTime ? kUnixEpoch + x / 86400 : x - kJulianDelta;
  if (!std::isfinite(d) || !IsDateTimeInRange(d))
    throw EDacError(Format("The %s %s of the date column \"%s\" is no date.", unixTime ? "Unix time" : "Julian day",
                           unixTime ? IntToStr(static_cast<int64_t>(x)) : FloatToStr(x), f.Name));
  v.SetDateTime(d);
}

void ReadValue(sqlite3_stmt* st, int i, const TDacFieldDef& f, TDacValue& v) {
  switch (sqlite3_column_type(st, i)) {
    case SQLITE_NULL: v.Clear(); return;
    case SQLITE_INTEGER: {
      sqlite3_int64 x = sqlite3_column_int64(st, i);
      if (f.DataType == ftBoolean) v.SetBoolean(x != 0);
      else if (IsDacDecimalKind(f.DataType)) v.SetText(IntToStr(x));
      else if (IsDacDateTimeKind(f.DataType)) SetNumericDate(static_cast<double>(x), !IsWholeJulianDay(x), f, v);
      else v.SetInteger(x);
      return;
    }
    case SQLITE_FLOAT:
      if (IsDacDateTimeKind(f.DataType)) SetNumericDate(sqlite3_column_double(st, i), false, f, v);
      else v.SetFloat(sqlite3_column_double(st, i));
      return;
    case SQLITE_BLOB: {
      auto p = static_cast<const char*>(sqlite3_column_blob(st, i));
      v.SetBytes(p ? std::string(p, static_cast<size_t>(sqlite3_column_bytes(st, i))) : std::string());
      return;
    }
    default: {
      std::string s = ColumnText(st, i);
      TDateTime d = 0;
      bool b = false;
      if (IsDacDateTimeKind(f.DataType) && TryDacTextToDateTime(s, d)) v.SetDateTime(d);
      else if (f.DataType == ftBoolean && TryStrToBool(Trim(s), b)) v.SetBoolean(b);
      else if (IsDacBytesKind(f.DataType)) v.SetBytes(std::move(s));
      else v.SetText(std::move(s));
      return;
    }
  }
}

// Item k of a parameter, bound by the value's own kind; the data type picks
// the text form of a date-time. keep: how SQLite holds text and bytes
// (SQLITE_STATIC only when the statement runs to its end before the value
// can change).
int BindValue(sqlite3_stmt* st, int index, const TDacParam& p, int k, sqlite3_destructor_type keep) {
  const TDacValue& v = p.Item(k);
  switch (v.Kind()) {
    case TDacValue::TKind::Null: return sqlite3_bind_null(st, index);
    case TDacValue::TKind::Boolean:
    case TDacValue::TKind::Integer: return sqlite3_bind_int64(st, index, v.IntegerValue());
    case TDacValue::TKind::Float: return sqlite3_bind_double(st, index, v.FloatValue());
    case TDacValue::TKind::Text:
      return sqlite3_bind_text(st, index, v.TextValue().data(), static_cast<int>(v.TextValue().size()), keep);
    case TDacValue::TKind::Bytes:
      return sqlite3_bind_blob(st, index, v.TextValue().data(), static_cast<int>(v.TextValue().size()), keep);
    case TDacValue::TKind::DateTime: {
      char text[kDacDateTimeTextMax + 3];
      size_t n = WriteDacDateTimeText(text, v.FloatValue(), p.DataType());
      // Dates are texts compared as texts here: a date-time with a fraction
      // of a second takes six decimals, as the loads write every fraction.
      if (n == kDacDateTimeTextMax) {
        std::memcpy(text + n, "000", 3);
        n += 3;
      }
      return sqlite3_bind_text(st, index, text, static_cast<int>(n), SQLITE_TRANSIENT);
    }
  }
  return SQLITE_MISUSE;
}

// Reads the records of a stepped statement; resets it when done.
class TSQLiteCursor : public TDacCursor {
public:
  // pendingRow: the first step gave a record, not read yet.
  TSQLiteCursor(sqlite3* db, sqlite3_stmt* st, bool unicode, bool pendingRow)
      : FDb(db), FSt(st), FMore(pendingRow), FPending(pendingRow) {
    int n = sqlite3_column_count(st);
    for (int i = 0; i < n; ++i) {
      const char* decl = sqlite3_column_decltype(st, i);
      const char* name = sqlite3_column_name(st, i);
      TDacFieldDef f;
      if (decl && *decl) {
        f = FieldFromDeclType(name ? name : "", decl, unicode);
      } else {
        // An expression: its kind is that of its first value.
        f.Name = name ? name : "";
        switch (pendingRow ? sqlite3_column_type(st, i) : SQLITE_TEXT) {
          case SQLITE_INTEGER: f.DataType = ftLargeint; break;
          case SQLITE_FLOAT:
            f.DataType = ftFloat;
            f.Precision = 15;
            break;
          case SQLITE_BLOB: f.DataType = ftBlob; break;
          default: f.DataType = unicode ? ftWideMemo : ftMemo; break;
        }
      }
      FDefs.push_back(std::move(f));
    }
  }
  ~TSQLiteCursor() override { sqlite3_reset(FSt); }
  const std::vector<TDacFieldDef>& FieldDefs() const override { return FDefs; }
  bool Fetch(std::vector<TDacValue>& row) override {
    if (!FPending) {
      if (!FMore) return false;
      int rc = sqlite3_step(FSt);
      if (rc != SQLITE_ROW) {
        FMore = false;
        if (rc == SQLITE_DONE) return false;
        Fail(FDb);
      }
    }
    FPending = false;
    row.resize(FDefs.size());
    for (size_t i = 0; i < FDefs.size(); ++i) ReadValue(FSt, static_cast<int>(i), FDefs[i], row[i]);
    return true;
  }

private:
  sqlite3* FDb;
  sqlite3_stmt* FSt;
  std::vector<TDacFieldDef> FDefs;
  bool FMore;
  bool FPending;
};

class TSQLiteSession;

class TSQLiteStatement : public TDacStatement {
public:
  TSQLiteStatement(TSQLiteSession& session, sqlite3* db, sqlite3_stmt* st, int paramCount, bool unicode)
      : FSession(session), FDb(db), FSt(st), FParamCount(paramCount), FUnicode(unicode) {}
  ~TSQLiteStatement() override { sqlite3_finalize(FSt); }

  int64_t Execute(const TDacParams& params, int iters, int offset) override;
  std::unique_ptr<TDacCursor> Open(const TDacParams& params, int fetchRows) override;

private:
  void Bind(const TDacParams& params, int k, sqlite3_destructor_type keep) {
    for (int i = 0; i < FParamCount; ++i)
      if (BindValue(FSt, i + 1, params[i], k, keep) != SQLITE_OK) Fail(FDb);
  }
  // Steps to the end (records are dropped); the changes made.
  int64_t Run() {
    int rc;
    while ((rc = sqlite3_step(FSt)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE) {
      sqlite3_reset(FSt);
      Fail(FDb);
    }
    sqlite3_reset(FSt);
    return sqlite3_column_count(FSt) > 0 ? 0 : sqlite3_changes64(FDb);
  }
  TSQLiteSession& FSession;
  sqlite3* FDb;
  sqlite3_stmt* FSt;
  int FParamCount;
  bool FUnicode;
};

class TSQLiteSession : public TDacSession {
public:
  TSQLiteSession(const TDacConnection& c) : FUnicode(c.UseUnicode()) {
    if (c.Database().empty()) throw EDacError("The SQLite database file is not set.");
    // A session is used by one thread at a time (a cancel only raises a
    // counter the busy handler reads): no lock around every call of a load.
    int rc = sqlite3_open_v2(c.Database().c_str(), &FDb,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
      std::string msg = FDb ? sqlite3_errmsg(FDb) : "out of memory";
      sqlite3_close_v2(FDb);
      throw EDacError(msg + ": " + c.Database(), std::string(), rc);
    }
    sqlite3_extended_result_codes(FDb, 1);
    sqlite3_busy_handler(FDb, &TSQLiteSession::Busy, this);
    // Any file opens; one that is no database fails only at the first read.
    // It is refused here, before anything is shown of it.
    int read = sqlite3_exec(FDb, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    if (read == SQLITE_OK) return;
    try {
      if ((read & 0xff) == SQLITE_NOTADB)
        throw EDacError(c.Database() + " is not an SQLite database", std::string(), read);
      Fail(FDb);
    } catch (...) {
      sqlite3_close_v2(FDb);
      throw;
    }
  }
  ~TSQLiteSession() override { sqlite3_close_v2(FDb); }

  std::string ServerVersion() override { return std::string("SQLite ") + sqlite3_libversion(); }
  std::string CurrentSchema() override { return "main"; }

  void StartTransaction() override { ExecuteDirect("BEGIN"); }
  void Commit() override { ExecuteDirect("COMMIT"); }
  void Rollback() override {
    if (InTransaction()) ExecuteDirect("ROLLBACK");
  }
  bool InTransaction() const override { return !sqlite3_get_autocommit(FDb); }
  // Ends a wait for another connection's lock (SQLITE_BUSY, the transaction
  // stays as it was). A statement that runs is left to end: interrupted,
  // SQLite would roll back the whole open transaction.
  std::unique_ptr<TDacCancelRequest> CancelRequest() override {
    class TRequest : public TDacCancelRequest {
    public:
      explicit TRequest(std::shared_ptr<std::atomic<unsigned>> cancels) : FCancels(std::move(cancels)) {}
      void Send(const std::function<bool()>& stillRunning) override {
        if (stillRunning()) FCancels->fetch_add(1);
      }
      bool EndsOnlyWaits() const override { return true; }

    private:
      std::shared_ptr<std::atomic<unsigned>> FCancels;
    };
    return std::make_unique<TRequest>(FCancels);
  }

  std::unique_ptr<TDacStatement> Prepare(const TDacParsedSql& sql) override {
    std::string text = sql.Render(TDacParsedSql::TStyle::QuestionNumber);
    sqlite3_stmt* st = nullptr;
    const char* tail = nullptr;
    if (sqlite3_prepare_v3(FDb, text.c_str(), static_cast<int>(text.size()), SQLITE_PREPARE_PERSISTENT, &st, &tail) !=
        SQLITE_OK)
      Fail(FDb);
    if (!st) throw EDacError("The SQL text holds no statement.");
    // Anything after the first statement but blanks, comments and ";" would
    // be dropped without a word. A tail that does not even prepare (it names
    // a table the first statement would create, or it is not SQL) is refused
    // as well, before anything runs.
    const char* end = text.c_str() + text.size();
    while (tail && tail < end) {
      sqlite3_stmt* next = nullptr;
      const char* rest = nullptr;
      int rc = sqlite3_prepare_v2(FDb, tail, static_cast<int>(end - tail), &next, &rest);
      sqlite3_finalize(next);
      if (rc != SQLITE_OK || next) {
        sqlite3_finalize(st);
        throw EDacError("The SQL text holds more than one statement; run it as a script.");
      }
      if (!rest || rest <= tail) break;
      tail = rest;
    }
    return std::make_unique<TSQLiteStatement>(*this, FDb, st, static_cast<int>(sql.Names.size()), FUnicode);
  }

  int64_t ExecuteDirect(const std::string& sql) override {
    const char* p = sql.c_str();
    int64_t result = 0;
    while (p && *p) {
      sqlite3_stmt* st = nullptr;
      const char* tail = nullptr;
      if (sqlite3_prepare_v2(FDb, p, -1, &st, &tail) != SQLITE_OK) Fail(FDb);
      p = tail;
      if (!st) continue;
      int rc;
      while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
      }
      bool records = sqlite3_column_count(st) > 0;
      sqlite3_finalize(st);
      if (rc != SQLITE_DONE) Fail(FDb);
      result = records ? -1 : sqlite3_changes64(FDb);
    }
    return result;
  }

  void ReadMetaData(const std::string& kind, const TStringList& r, TDacMemCursor& out) override;

  std::vector<std::string> PrimaryKeyColumns(const std::string& table) override {
    std::vector<std::string> parts = SplitDacQualifiedName(table, Dialect());
    std::string schema = parts.size() > 1 ? parts[parts.size() - 2] : "main";
    std::vector<std::string> cols;
    Each("SELECT name FROM pragma_table_info(?1, ?2) WHERE pk > 0 ORDER BY pk", {parts.back(), schema},
         [&](auto& row, auto&) { cols.push_back(row[0]); });
    return cols;
  }
  // A one-column primary key (also the rowid's INTEGER PRIMARY KEY, which
  // has no index of its own) and one-column unique indexes on a plain
  // column that cover every row (not partial).
  // NOT NULL columns without a default, save the INTEGER PRIMARY KEY alone
  // (the rowid, numbered when not given); computed columns are not listed.
  std::vector<std::string> RequiredColumns(const std::string& table) override {
    std::vector<std::string> parts = SplitDacQualifiedName(table, Dialect());
    std::string schema = parts.size() > 1 ? parts[parts.size() - 2] : "main";
    std::vector<std::string> cols;
    Each("SELECT name FROM pragma_table_info(?1, ?2) WHERE \"notnull\" AND dflt_value IS NULL AND NOT (pk = 1 AND "
         "upper(type) = 'INTEGER' AND (SELECT count(*) FROM pragma_table_info(?1, ?2) WHERE pk > 0) = 1) ORDER BY cid",
         {parts.back(), schema}, [&](auto& row, auto&) { cols.push_back(row[0]); });
    return cols;
  }
  std::vector<std::string> UniqueKeyColumns(const std::string& table) override {
    std::vector<std::string> cols = PrimaryKeyColumns(table);
    if (cols.size() > 1) cols.clear();
    std::vector<std::string> parts = SplitDacQualifiedName(table, Dialect());
    std::string schema = parts.size() > 1 ? parts[parts.size() - 2] : "main";
    Each("SELECT i.name FROM pragma_index_list(?1, ?2) l, pragma_index_info(l.name, ?2) i WHERE l.\"unique\" AND "
         "NOT l.partial AND (SELECT count(*) FROM pragma_index_info(l.name, ?2)) = 1 AND i.name IS NOT NULL",
         {parts.back(), schema}, [&](auto& row, auto&) { cols.push_back(row[0]); });
    return cols;
  }

private:
  // Waits up to 5 s for another connection's lock, in short sleeps so that a
  // Cancel ends the wait at once; between them the wait hook runs (the
  // window repaints).
  static int Busy(void* self, int count) {
    auto& s = *static_cast<TSQLiteSession*>(self);
    const auto now = std::chrono::steady_clock::now();
    if (count == 0) {
      s.FWaitSince = now;
      s.FWaitCancels = s.FCancels->load();
    }
    if (s.FCancels->load() != s.FWaitCancels || now - s.FWaitSince >= std::chrono::seconds(5)) return 0;
    sqlite3_sleep(count < 10 ? count + 1 : 10);
    RunDacLockWaitHook();
    return 1;
  }

  // Runs a catalog query with text parameters and hands over each record's texts.
  template <typename F>
  void Each(const std::string& sql, const std::vector<std::string>& args, F&& f) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(FDb, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) Fail(FDb);
    for (size_t i = 0; i < args.size(); ++i)
      sqlite3_bind_text(st, static_cast<int>(i + 1), args[i].c_str(), -1, SQLITE_TRANSIENT);
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
      std::vector<std::string> row;
      std::vector<bool> nulls;
      for (int i = 0; i < sqlite3_column_count(st); ++i) {
        row.push_back(ColumnText(st, i));
        nulls.push_back(sqlite3_column_type(st, i) == SQLITE_NULL);
      }
      f(row, nulls);
    }
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE) Fail(FDb);
  }

  sqlite3* FDb = nullptr;
  bool FUnicode;
  // Cancels sent so far (shared with the requests that send them).
  std::shared_ptr<std::atomic<unsigned>> FCancels = std::make_shared<std::atomic<unsigned>>(0);
  unsigned FWaitCancels = 0;          // of them, when the current wait began
  std::chrono::steady_clock::time_point FWaitSince;
};

int64_t TSQLiteStatement::Execute(const TDacParams& params, int iters, int offset) {
  // Several rows: one transaction (or savepoint), all rows or none.
  return RunRowsAsUnit(FSession, iters, offset, [&](int k) {
    Bind(params, k, SQLITE_STATIC);  // the row runs to its end right here
    return Run();
  });
}

std::unique_ptr<TDacCursor> TSQLiteStatement::Open(const TDacParams& params, int) {
  // The records are read later, when the parameters may hold other values.
  Bind(params, 0, SQLITE_TRANSIENT);
  if (sqlite3_column_count(FSt) == 0) {
    FAffectedRows = Run();
    return nullptr;
  }
  int rc = sqlite3_step(FSt);
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
    sqlite3_reset(FSt);
    Fail(FDb);
  }
  return std::make_unique<TSQLiteCursor>(FDb, FSt, FUnicode, rc == SQLITE_ROW);
}

void SetText(TDacValue& v, const std::string& s) { s.empty() ? v.Clear() : v.SetText(s); }

void TSQLiteSession::ReadMetaData(const std::string& kind, const TStringList& r, TDacMemCursor& out) {
  // SQLite names compare without case; a file is one catalog.
  auto match = [&](const char* name, const std::string& value) {
    std::string want = r.Values(name);
    return want.empty() || SameText(want, value);
  };
  std::vector<std::string> schemas;
  Each("SELECT name FROM pragma_database_list ORDER BY seq", {}, [&](auto& row, auto&) {
    if (match("TABLE_SCHEMA", row[0])) schemas.push_back(row[0]);
  });
  for (const auto& schema : schemas) {
    std::string master = schema == "temp" ? "sqlite_temp_master" : QuoteIdentifier(schema) + ".sqlite_master";
    std::vector<std::pair<std::string, std::string>> tables;  // name, type
    Each("SELECT name, type FROM " + master +
             " WHERE type IN ('table','view') AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY name",
         {}, [&](auto& row, auto&) {
           std::string type = row[1] == "view" ? "VIEW" : "TABLE";
           if (match("TABLE_NAME", row[0]) && (kind != kDacMetaTables || match("TABLE_TYPE", type)))
             tables.emplace_back(row[0], type);
         });
    for (const auto& entry : tables) {
      // Named references, not structured bindings: lambdas below capture
      // them, which clang before 16 refuses.
      const std::string& table = entry.first;
      const std::string& type = entry.second;
      auto head = [&](std::vector<TDacValue>& v) {
        v[1].SetText(schema);
        v[2].SetText(table);
      };
      if (kind == kDacMetaTables) {
        auto& v = out.AddRow();
        head(v);
        v[3].SetText(type);
      } else if (kind == kDacMetaColumns) {
        Each("SELECT cid, name, type, \"notnull\", dflt_value FROM pragma_table_info(?1, ?2) ORDER BY cid",
             {table, schema}, [&](auto& row, auto& nulls) {
               auto& v = out.AddRow();
               head(v);
               v[3].SetText(row[1]);
               v[4].SetInteger(StrToIntDef(row[0], 0) + 1);
               std::string name;
               std::vector<int> args;
               SplitDeclType(row[2], name, args);
               SetText(v[5], name);
               std::string t = UpperCase(name);
               if (args.size() >= 1 && (Has(t, "CHAR") || Has(t, "BINARY") || Has(t, "TEXT"))) v[6].SetInteger(args[0]);
               if (args.size() >= 1 && (Has(t, "DEC") || Has(t, "NUM"))) v[7].SetInteger(args[0]);
               if (args.size() >= 2 && (Has(t, "DEC") || Has(t, "NUM"))) v[8].SetInteger(args[1]);
               v[9].SetInteger(row[3] == "0" ? 1 : 0);
               if (!nulls[4]) v[10].SetText(row[4]);
             });
      } else {
        std::vector<std::pair<std::string, bool>> indexes;
        Each("SELECT name, \"unique\" FROM pragma_index_list(?1, ?2) ORDER BY seq", {table, schema},
             [&](auto& row, auto&) {
               if (match("INDEX_NAME", row[0])) indexes.emplace_back(row[0], row[1] != "0");
             });
        for (const auto& indexEntry : indexes) {
          const std::string& index = indexEntry.first;
          const bool unique = indexEntry.second;
          if (kind == kDacMetaIndexes) {
            auto& v = out.AddRow();
            head(v);
            v[4].SetText(schema);
            v[5].SetText(index);
            v[6].SetInteger(unique ? 1 : 0);
            continue;
          }
          Each("SELECT seqno, name, \"desc\" FROM pragma_index_xinfo(?1, ?2) WHERE key = 1 ORDER BY seqno",
               {index, schema}, [&](auto& row, auto&) {
                 auto& v = out.AddRow();
                 head(v);
                 v[4].SetText(schema);
                 v[5].SetText(index);
                 SetText(v[6], row[1]);
                 v[7].SetInteger(StrToIntDef(row[0], 0) + 1);
                 v[8].SetText(row[2] == "1" ? "DESC" : "ASC");
               });
        }
      }
    }
  }
}

}  // namespace

std::unique_ptr<TDacSession> TSQLiteUniProvider::Connect(const TDacConnection& connection) const {
  return std::make_unique<TSQLiteSession>(connection);
}
