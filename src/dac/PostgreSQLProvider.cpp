// The PostgreSQL provider over libpq; Redshift uses it with its own default
// port. Parameters travel as text; a parameter of a text kind takes the
// type its place in the statement asks for, the others declare their own.
// The rows of a plain insert executed as an array travel as one array per
// column (binary where the client holds a value's exact binary form).
#include <libpq-fe.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <deque>
#include <exception>
#include <memory>
#include <string_view>
#include <utility>

#include "app/DateUtils.h"
#include "app/SysUtils.h"
#include "dac/DacConnection.h"
#include "dac/DacDataSet.h"
#include "dac/DacError.h"
#include "dac/DacProvider.h"
#include "dac/DacSession.h"

namespace {

using TResult = std::unique_ptr<PGresult, decltype(&PQclear)>;
TResult Wrap(PGresult* r) { return TResult(r, &PQclear); }

[[noreturn]] void Fail(PGconn* conn, const PGresult* r) {
  std::string msg = r ? PQresultErrorMessage(r) : std::string();
  if (Trim(msg).empty()) msg = PQerrorMessage(conn);
  const char* state = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
  throw EDacError(TrimRight(msg), state ? state : "", 0);
}

bool Ok(const PGresult* r) {
  ExecStatusType s = PQresultStatus(r);
  return s == PGRES_COMMAND_OK || s == PGRES_TUPLES_OK || s == PGRES_SINGLE_TUPLE;
}

int64_t Affected(const PGresult* r) {
  const char* t = PQcmdTuples(const_cast<PGresult*>(r));
  return t && *t ? StrToInt64Def(t, 0) : 0;
}

// Type OIDs of the built-in types read here.
enum : Oid {
  kBool = 16, kBytea = 17, kChar = 18, kName = 19, kInt8 = 20, kInt2 = 21, kInt4 = 23, kText = 25, kOid = 26,
  kJson = 114, kXml = 142, kFloat4 = 700, kFloat8 = 701, kBpchar = 1042, kVarchar = 1043, kDate = 1082,
  kTime = 1083, kTimestamp = 1114, kTimestamptz = 1184, kTimetz = 1266, kNumeric = 1700, kUuid = 2950,
  kJsonb = 3802
};

TDacFieldDef FieldOf(const PGresult* r, int i, bool unicode) {
  TDacFieldDef f;
  f.Name = PQfname(r, i);
  int mod = PQfmod(r, i);
  auto text = [&](TFieldType narrow, TFieldType wide) { return unicode ? wide : narrow; };
  switch (PQftype(r, i)) {
    case kBool: f.DataType = ftBoolean; break;
    case kBytea: f.DataType = ftBlob; break;
    case kInt2: f.DataType = ftSmallint; break;
    case kInt4: f.DataType = ftInteger; break;
    case kInt8:
    case kOid: f.DataType = ftLargeint; break;
    case kFloat4: f.DataType = ftFloat; f.Precision = 7; break;
    case kFloat8: f.DataType = ftFloat; f.Precision = 15; break;
    case kNumeric:
      if (mod >= 4) {
        f.Precision = ((mod - 4) >> 16) & 0xffff;
        f.Size = (mod - 4) & 0xffff;
      }
      f.DataType = f.Precision > 0 && f.Precision <= 18 ? ftBCD : ftFMTBcd;
      break;
    case kChar: f.DataType = text(ftFixedChar, ftFixedWideChar); f.Size = 1; break;
    case kBpchar: f.DataType = text(ftFixedChar, ftFixedWideChar); f.Size = mod > 4 ? mod - 4 : 1; break;
    case kName: f.DataType = text(ftString, ftWideString); f.Size = 63; break;
    case kVarchar:
      if (mod > 4) {
        f.DataType = text(ftString, ftWideString);
        f.Size = mod - 4;
      } else {
        f.DataType = text(ftMemo, ftWideMemo);
      }
      break;
    case kDate: f.DataType = ftDate; break;
    case kTime:
    case kTimetz: f.DataType = ftTime; break;
    case kTimestamp:
    case kTimestamptz: f.DataType = ftTimeStamp; break;
    case kUuid: f.DataType = ftGuid; f.Size = 38; break;
    default: f.DataType = text(ftMemo, ftWideMemo); break;
  }
  return f;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

void ReadValue(const PGresult* r, int row, int i, const TDacFieldDef& f, TDacValue& v) {
  if (PQgetisnull(r, row, i)) {
    v.Clear();
    return;
  }
  const char* p = PQgetvalue(r, row, i);
  size_t n = static_cast<size_t>(PQgetlength(r, row, i));
  std::string_view s(p, n);
  switch (f.DataType) {
    case ftBoolean: v.SetBoolean(n > 0 && (p[0] == 't' || p[0] == 'T')); return;
    case ftSmallint:
    case ftInteger:
    case ftLargeint: {
      int64_t x = 0;
      if (std::from_chars(p, p + n, x).ec == std::errc()) v.SetInteger(x);
      else v.SetText(std::string(s));
      return;
    }
    case ftFloat: {
      double x = 0;
      if (std::from_chars(p, p + n, x).ec == std::errc()) v.SetFloat(x);
      else if (s == "Infinity") v.SetFloat(HUGE_VAL);
      else if (s == "-Infinity") v.SetFloat(-HUGE_VAL);
      else v.SetText(std::string(s));
      return;
    }
    case ftDate:
    case ftTime:
    case ftTimeStamp: {
      TDateTime d = 0;
      if (TryDacTextToDateTime(s, d)) v.SetDateTime(d);
      else v.SetText(std::string(s));  // infinity, BC dates: as the server wrote them
      return;
    }
    case ftBlob: {
      if (n >= 2 && p[0] == '\\' && p[1] == 'x') {
        std::string bytes;
        bytes.reserve((n - 2) / 2);
        for (size_t k = 2; k + 1 < n; k += 2) bytes.push_back(static_cast<char>(HexDigit(p[k]) * 16 + HexDigit(p[k + 1])));
        v.SetBytes(std::move(bytes));
      } else {
        v.SetBytes(std::string(s));
      }
      return;
    }
    default: v.SetText(std::string(s)); return;
  }
}

// The bytes as two hex digits each, after the caller's prefix.
void AppendHex(std::string& out, const std::string& bytes) {
  static const char* hex = "0123456789abcdef";
  for (unsigned char c : bytes) {
    out.push_back(hex[c >> 4]);
    out.push_back(hex[c & 15]);
  }
}

// The text a parameter value travels as; null stays a null pointer.
const char* ParamText(const TDacParam& p, int k, std::string& buf) {
  const TDacValue& v = p.Item(k);
  switch (v.Kind()) {
    case TDacValue::TKind::Null: return nullptr;
    case TDacValue::TKind::Boolean: return v.IntegerValue() ? "true" : "false";
    case TDacValue::TKind::Integer: buf = IntToStr(v.IntegerValue()); break;
    case TDacValue::TKind::Float: {
      double d = v.FloatValue();
      if (std::isnan(d)) return "NaN";
      if (std::isinf(d)) return d > 0 ? "Infinity" : "-Infinity";
      buf = v.AsText();
      break;
    }
    case TDacValue::TKind::Text: return v.TextValue().c_str();
    case TDacValue::TKind::Bytes:
      buf = "\\x";
      AppendHex(buf, v.TextValue());
      break;
    case TDacValue::TKind::DateTime:
      buf.resize(kDacDateTimeTextMax);
      buf.resize(WriteDacDateTimeText(buf.data(), v.FloatValue(), p.DataType()));
      break;
  }
  return buf.c_str();
}

class TPgSession;
class TPgStatement;

// Records streamed one at a time (single-row mode). While it streams, the
// connection is busy: any other work first makes it read the rest into memory.
class TPgCursor : public TDacCursor {
public:
  TPgCursor(TPgSession& s, PGresult* first, bool unicode);
  ~TPgCursor() override;
  const std::vector<TDacFieldDef>& FieldDefs() const override { return FDefs; }
  bool Fetch(std::vector<TDacValue>& row) override;
  // Reads every remaining record into memory and frees the connection.
  void Drain() noexcept;

private:
  bool ReadNext(std::vector<TDacValue>& row);
  void Finish();
  TPgSession& FSession;
  std::vector<TDacFieldDef> FDefs;
  TResult FPending{nullptr, &PQclear};
  std::deque<std::vector<TDacValue>> FDrained;
  bool FDone = false;
  std::string FError, FErrorState;
};

class TPgSession : public TDacSession {
public:
  TPgSession(const TDacConnection& c, const char* defaultPort, bool redshift)
      : FUnicode(c.UseUnicode()), FRedshift(redshift) {
    const std::pair<const char*, std::string> settings[] = {
        {"host", c.Server()},         {"port", c.Port() > 0 ? IntToStr(c.Port()) : defaultPort},
        {"dbname", c.Database()},     {"user", c.Username()},
        {"password", c.Password()},   {"client_encoding", "UTF8"}};
    std::vector<const char*> keys, values;
    for (const auto& [key, value] : settings) {
      if (value.empty()) continue;
      keys.push_back(key);
      values.push_back(value.c_str());
    }
    keys.push_back(nullptr);
    values.push_back(nullptr);
    FConn = PQconnectdbParams(keys.data(), values.data(), 0);
    if (!FConn || PQstatus(FConn) != CONNECTION_OK) {
      std::string msg = FConn ? TrimRight(PQerrorMessage(FConn)) : "out of memory";
      PQfinish(FConn);
      FConn = nullptr;
      throw EDacError(msg);
    }
    PQsetNoticeProcessor(FConn, [](void*, const char*) {}, nullptr);
    FCancel.reset(PQgetCancel(FConn), &PQfreeCancel);
    try {
      // Date-times are read back in ISO form; floats in their exact shortest form.
      ExecuteDirect("SET DateStyle TO ISO, YMD");
      // Bytes come back in the hex form the reader takes, whatever the server's default.
      if (!redshift) ExecuteDirect("SET bytea_output TO hex");
      if (!redshift && PQserverVersion(FConn) < 120000) ExecuteDirect("SET extra_float_digits TO 3");
    } catch (...) {
      PQfinish(FConn);  // no destructor runs for a session that never was
      throw;
    }
  }
  ~TPgSession() override {
    CompleteInFlight();
    if (FActive) FActive->Drain();
    PQfinish(FConn);
  }

  PGconn* Conn() const { return FConn; }
  bool Unicode() const { return FUnicode; }
  bool Redshift() const { return FRedshift; }
  // Makes the connection free for a new command (called before each).
  void Free() {
    CompleteInFlight();
    if (FActive) FActive->Drain();
    FStatusAtSend = PQtransactionStatus(FConn);
    if (!FUnused.empty() && FStatusAtSend != PQTRANS_INERROR && PQpipelineStatus(FConn) == PQ_PIPELINE_OFF) {
      std::vector<std::string> names;
      names.swap(FUnused);
      for (const auto& n : names) PQclear(PQexec(FConn, ("DEALLOCATE " + n).c_str()));
      FStatusAtSend = PQtransactionStatus(FConn);
    }
  }
  // Drops a prepared statement from the server; inside a failed
  // transaction the server takes no command, so it goes when that ends.
  void Deallocate(const std::string& name) noexcept {
    try {
      FUnused.push_back(name);
      Free();
    } catch (...) {
    }
  }
  void SetActive(TPgCursor* c) { FActive = c; }
  // The statement whose execution was sent and whose results are not read
  // yet (at most one): completed before the connection does anything else.
  void SetInFlight(TPgStatement* s) { FInFlight = s; }
  TPgStatement* InFlight() const { return FInFlight; }
  void CompleteInFlight() noexcept;
  TPgCursor* Active() const { return FActive; }
  std::string NewStatementName() { return "dac_st_" + std::to_string(++FStatements); }

  TResult Exec(const std::string& sql) {
    Free();
    TResult r = Wrap(PQexec(FConn, sql.c_str()));
    if (!r || !Ok(r.get())) Fail(FConn, r.get());
    return r;
  }
  TResult ExecParams(const std::string& sql, const std::vector<std::string>& args) {
    Free();
    std::vector<const char*> v;
    for (const auto& a : args) v.push_back(a.c_str());
    TResult r = Wrap(PQexecParams(FConn, sql.c_str(), static_cast<int>(v.size()), nullptr, v.data(), nullptr,
                                  nullptr, 0));
    if (!r || !Ok(r.get())) Fail(FConn, r.get());
    return r;
  }

  TDacSqlDialect Dialect() const override {
    TDacSqlDialect d;
    d.BracketIdentifiers = false;  // ARRAY[:a, :b], x[1]
    d.NestedComments = true;
    return d;
  }
  std::string ServerVersion() override {
    const char* v = PQparameterStatus(FConn, "server_version");
    return std::string("PostgreSQL ") + (v ? v : "");
  }
  std::string CurrentSchema() override {
    TResult r = Exec("SELECT current_schema()");
    return PQntuples(r.get()) > 0 ? PQgetvalue(r.get(), 0, 0) : "";
  }

  void StartTransaction() override { Exec("BEGIN"); }
  void Commit() override {
    Free();
    // A transaction in which a statement failed can only be rolled back;
    // COMMIT would quietly roll it back and look like success.
    if (PQtransactionStatus(FConn) == PQTRANS_INERROR) {
      Rollback();
      throw EDacError("The transaction was rolled back because a statement in it failed.", "25P02");
    }
    TResult r = Exec("COMMIT");
    if (std::string(PQcmdStatus(r.get())) == "ROLLBACK")
      throw EDacError("The transaction was rolled back by the server.", "40000");
  }
  void Rollback() override { Exec("ROLLBACK"); }
  bool Lost() override { return PQstatus(FConn) == CONNECTION_BAD; }
  // The server's cancel request, on a connection of its own (libpq's
  // PQcancel may be called from any thread); the request shares the
  // session's cancel data, which outlives the session while it is used.
  std::unique_ptr<TDacCancelRequest> CancelRequest() override {
    class TRequest : public TDacCancelRequest {
    public:
      explicit TRequest(std::shared_ptr<PGcancel> cancel) : FCancel(std::move(cancel)) {}
      void Send(const std::function<bool()>& stillRunning) override {
        char error[256];
        if (stillRunning()) PQcancel(FCancel.get(), error, sizeof error);
      }

    private:
      std::shared_ptr<PGcancel> FCancel;
    };
    if (!FCancel) return nullptr;
    return std::make_unique<TRequest>(FCancel);
  }
  bool InTransaction() const override {
    PGTransactionStatusType s = PQtransactionStatus(FConn);
    // While records stream in, the state is that of before the query.
    if (s == PQTRANS_ACTIVE) s = FStatusAtSend;
    return s == PQTRANS_INTRANS || s == PQTRANS_INERROR;
  }
  void BeginAtomic(bool& own) override {
    Free();
    TDacSession::BeginAtomic(own);
  }

  std::unique_ptr<TDacStatement> Prepare(const TDacParsedSql& sql) override;

  int64_t ExecuteDirect(const std::string& sql) override {
    TResult r = Exec(sql);
    return PQresultStatus(r.get()) == PGRES_TUPLES_OK ? -1 : Affected(r.get());
  }

  void ReadMetaData(const std::string& kind, const TStringList& r, TDacMemCursor& out) override;
  int64_t BulkLoad(const std::string& table, TDacDataSet& data) override;

  // The server reads the name as the statement text did (quotes, case, search path).
  std::vector<std::string> PrimaryKeyColumns(const std::string& table) override {
    TResult res = ExecParams("SELECT a.attname FROM pg_index x CROSS JOIN LATERAL unnest(x.indkey::int2[]) "
                             "WITH ORDINALITY AS k(attnum, n) JOIN pg_attribute a ON a.attrelid = x.indrelid "
                             "AND a.attnum = k.attnum WHERE x.indrelid = $1::regclass AND x.indisprimary "
                             "ORDER BY k.n",
                             {table});
    std::vector<std::string> cols;
    for (int row = 0; row < PQntuples(res.get()); ++row) cols.emplace_back(PQgetvalue(res.get(), row, 0));
    return cols;
  }
  // ON CONFLICT came with 9.5; its conflict target takes only unique indexes
  // of plain columns that are checked at once (not deferrable), whole (not
  // partial) and ready.
  std::vector<std::string> UniqueKeyColumns(const std::string& table) override {
    if (FRedshift || PQserverVersion(FConn) < 90500) return {};
    const char* keyColumns = PQserverVersion(FConn) >= 110000 ? "x.indnkeyatts" : "x.indnatts";
    TResult res = ExecParams(std::string("SELECT DISTINCT a.attname FROM pg_index x JOIN pg_attribute a ON "
                                         "a.attrelid = x.indrelid AND a.attnum = x.indkey[0] WHERE x.indrelid = "
                                         "$1::regclass AND x.indisunique AND x.indimmediate AND x.indisvalid AND ") +
                                 keyColumns + " = 1 AND x.indpred IS NULL AND x.indexprs IS NULL ORDER BY 1",
                             {table});
    std::vector<std::string> cols;
    for (int row = 0; row < PQntuples(res.get()); ++row) cols.emplace_back(PQgetvalue(res.get(), row, 0));
    return cols;
  }

  // NOT NULL columns without a default (a computed column has one), not
  // identity columns.
  std::vector<std::string> RequiredColumns(const std::string& table) override {
    if (FRedshift) return {};
    std::string sql = "SELECT a.attname FROM pg_attribute a WHERE a.attrelid = $1::regclass AND a.attnum > 0 AND NOT "
                      "a.attisdropped AND a.attnotnull AND NOT a.atthasdef";
    if (PQserverVersion(FConn) >= 100000) sql += " AND a.attidentity = ''";
    TResult res = ExecParams(sql + " ORDER BY a.attnum", {table});
    std::vector<std::string> cols;
    for (int row = 0; row < PQntuples(res.get()); ++row) cols.emplace_back(PQgetvalue(res.get(), row, 0));
    return cols;
  }

private:
  PGconn* FConn = nullptr;
  std::shared_ptr<PGcancel> FCancel;
  bool FUnicode;
  bool FRedshift;  // which has no arrays
  TPgCursor* FActive = nullptr;
  TPgStatement* FInFlight = nullptr;
  PGTransactionStatusType FStatusAtSend = PQTRANS_IDLE;
  std::vector<std::string> FUnused;  // prepared statements to deallocate
  int FStatements = 0;
};

TPgCursor::TPgCursor(TPgSession& s, PGresult* first, bool unicode) : FSession(s) {
  for (int i = 0; i < PQnfields(first); ++i) FDefs.push_back(FieldOf(first, i, unicode));
  if (PQresultStatus(first) == PGRES_SINGLE_TUPLE) {
    FPending.reset(first);
    FSession.SetActive(this);
  } else {  // PGRES_TUPLES_OK: the result set is empty and complete
    PQclear(first);
    Finish();
  }
}

TPgCursor::~TPgCursor() {
  if (!FDone) {
    // Read and drop what the server still sends, so the connection is usable.
    while (PGresult* r = PQgetResult(FSession.Conn())) PQclear(r);
  }
  if (FSession.Active() == this) FSession.SetActive(nullptr);
}

void TPgCursor::Finish() {
  FDone = true;
  while (PGresult* r = PQgetResult(FSession.Conn())) PQclear(r);
  if (FSession.Active() == this) FSession.SetActive(nullptr);
}

bool TPgCursor::ReadNext(std::vector<TDacValue>& row) {
  if (!FPending) {
    if (FDone) return false;
    FPending = Wrap(PQgetResult(FSession.Conn()));
    ExecStatusType st = FPending ? PQresultStatus(FPending.get()) : PGRES_FATAL_ERROR;
    if (st == PGRES_TUPLES_OK) {
      FPending.reset();
      Finish();
      return false;
    }
    if (st != PGRES_SINGLE_TUPLE) {
      TResult bad = std::move(FPending);
      std::string msg = bad ? PQresultErrorMessage(bad.get()) : PQerrorMessage(FSession.Conn());
      const char* state = bad ? PQresultErrorField(bad.get(), PG_DIAG_SQLSTATE) : nullptr;
      FError = TrimRight(msg);
      FErrorState = state ? state : "";
      Finish();
      throw EDacError(FError, FErrorState);
    }
  }
  row.resize(FDefs.size());
  for (size_t i = 0; i < FDefs.size(); ++i) ReadValue(FPending.get(), 0, static_cast<int>(i), FDefs[i], row[i]);
  FPending.reset();
  return true;
}

bool TPgCursor::Fetch(std::vector<TDacValue>& row) {
  if (!FDrained.empty()) {
    row.swap(FDrained.front());
    FDrained.pop_front();
    return true;
  }
  if (!FError.empty()) throw EDacError(FError, FErrorState);
  return ReadNext(row);
}

void TPgCursor::Drain() noexcept {
  try {
    std::vector<TDacValue> row;
    while (ReadNext(row)) FDrained.push_back(std::move(row));
  } catch (...) {
    // The error is kept and raised when the records reach it.
  }
}

// The server type a parameter declares: its data type's, widened where a
// value of rows offset .. offset+n-1 does not fit; 0 (the server infers
// it from the statement) for text and kinds without a counterpart.
Oid ParamType(const TDacParam& p, int offset, int n) {
  TFieldType t = p.DataType();
  if (t == ftBoolean) return kBool;
  if (IsDacIntegerKind(t)) {
    Oid oid = t == ftSmallint || t == ftShortint || t == ftByte  ? kInt2
              : t == ftLargeint || t == ftLongWord               ? kInt8
                                                                 : kInt4;
    for (int k = offset; k < offset + n && oid != kInt8; ++k) {
      const TDacValue& v = p.Item(k);
      if (v.Kind() != TDacValue::TKind::Integer) continue;
      int64_t x = v.IntegerValue();
      if (x < INT32_MIN || x > INT32_MAX) oid = kInt8;
      else if (oid == kInt2 && (x < INT16_MIN || x > INT16_MAX)) oid = kInt4;
    }
    return oid;
  }
  if (IsDacFloatKind(t)) return kFloat8;
  if (IsDacDecimalKind(t)) return kNumeric;
  if (t == ftDate) return kDate;
  if (t == ftTime) return kTime;
  if (IsDacDateTimeKind(t)) return kTimestamp;
  if (IsDacBytesKind(t)) return kBytea;
  return 0;
}

// An insert of one VALUES row that ends the statement, every parameter used
// once and in order inside that row: Head is the text up to the row, Row the
// row's text split at its placeholders. Empty for any other statement. Many
// rows then travel in one statement, which the server runs far faster than
// as many one-row inserts.
struct TPgRowsInsert {
  std::string Head;
  std::vector<std::string> Row;
  size_t ValuesAt = 0;  // where the VALUES keyword starts in Head
};

TPgRowsInsert RowsInsertOf(const TDacParsedSql& sql, const TDacSqlDialect& dialect) {
  const size_t n = sql.Names.size();
  if (n == 0 || sql.Refs.size() != n || sql.Parts.size() != n + 1) return {};
  for (size_t i = 0; i < n; ++i)
    if (sql.Refs[i] != static_cast<int>(i)) return {};
  const std::string& first = sql.Parts[0];
  std::vector<TDacSqlToken> head = TokenizeDacSql(first, dialect);
  auto word = [&](const TDacSqlToken& t, const char* w) {
    return t.Kind == TDacSqlToken::Word && SameText(first.substr(t.B, t.E - t.B), w);
  };
  if (head.empty() || !word(head[0], "insert")) return {};
  size_t open = std::string::npos;
  size_t valuesAt = 0;
  for (size_t t = 0; t + 1 < head.size(); ++t)
    if (word(head[t], "values") && first.compare(head[t + 1].B, 1, "(") == 0 && head[t + 1].E == head[t + 1].B + 1) {
      open = head[t + 1].B;
      valuesAt = head[t].B;
    }
  if (open == std::string::npos) return {};
  TPgRowsInsert rows;
  rows.ValuesAt = valuesAt;
  rows.Head = first.substr(0, open);
  rows.Row.push_back(first.substr(open));
  for (size_t i = 1; i <= n; ++i) rows.Row.push_back(sql.Parts[i]);
  // The row must close exactly at the end of the statement.
  std::string text = rows.Row[0];
  for (size_t i = 1; i <= n; ++i) text += "$1" + rows.Row[i];
  int depth = 0;
  std::vector<TDacSqlToken> tokens = TokenizeDacSql(text, dialect);
  for (size_t t = 0; t < tokens.size(); ++t) {
    const TDacSqlToken& k = tokens[t];
    if (k.Kind == TDacSqlToken::Semi || k.Kind == TDacSqlToken::Slash) return {};
    if (k.Kind != TDacSqlToken::Other || k.E != k.B + 1) continue;
    if (text[k.B] == '(') ++depth;
    if (text[k.B] == ')' && --depth == 0 && t + 1 != tokens.size()) return {};
  }
  if (depth != 0) return {};
  return rows;
}

// A column of a VALUES row that arrays can carry: the parameter itself, or
// to_timestamp(parameter, 'mask').
struct TPgArrayColumn {
  bool ToTimestamp = false;
  std::string Mask;
  // The mask is one whose strictly formed values (see PlainIsoDateTime) can
  // travel as timestamps: 1 'YYYY-MM-DD', 2 'YYYY-MM-DD HH24:MI:SS', else 0.
  int IsoForm = 0;
};

// The columns of a VALUES row made only of bare parameters and
// to_timestamp(parameter, 'mask'); empty for any other row. Other shapes
// stay on the VALUES statement: a constant or DEFAULT reads differently in a
// SELECT list, a set-returning function would multiply rows.
std::vector<TPgArrayColumn> ArrayColumnsOf(const TPgRowsInsert& rows) {
  if (rows.Row.empty()) return {};
  constexpr char kMark = '\x01';  // stands for a parameter while the row is read
  std::string text;
  for (size_t i = 0; i < rows.Row.size(); ++i) {
    if (rows.Row[i].find(kMark) != std::string::npos) return {};
    if (i) text += kMark;
    text += rows.Row[i];
  }
  // Strip the row's parentheses: "( item, item )".
  std::string_view row = TrimView(text);
  if (row.size() < 2 || row.front() != '(' || row.back() != ')') return {};
  row = row.substr(1, row.size() - 2);
  std::vector<TPgArrayColumn> columns;
  auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  size_t at = 0;
  auto skip = [&] {
    while (at < row.size() && space(row[at])) ++at;
  };
  auto take = [&](char c) {
    skip();
    if (at >= row.size() || row[at] != c) return false;
    ++at;
    return true;
  };
  for (;;) {
    TPgArrayColumn column;
    skip();
    constexpr std::string_view kFunction = "to_timestamp";
    if (row.size() - at > kFunction.size() && SameText(row.substr(at, kFunction.size()), kFunction)) {
      at += kFunction.size();
      if (!take('(') || !take(kMark) || !take(',') || !take('\'')) return {};
      size_t close = row.find('\'', at);
      if (close == std::string_view::npos) return {};
      column.ToTimestamp = true;
      column.Mask = std::string(row.substr(at, close - at));
      at = close + 1;
      if (column.Mask.find_first_of("\\\x01") != std::string::npos || !take(')')) return {};
      if (SameText(column.Mask, "YYYY-MM-DD")) column.IsoForm = 1;
      if (SameText(column.Mask, "YYYY-MM-DD HH24:MI:SS")) column.IsoForm = 2;
    } else if (!take(kMark)) {
      return {};
    }
    columns.push_back(std::move(column));
    skip();
    if (at == row.size()) break;
    if (!take(',')) return {};
  }
  if (columns.size() + 1 != rows.Row.size()) return {};
  return columns;
}

// Whether text is strictly yyyy-mm-dd (form 1) or yyyy-mm-dd hh:mm:ss
// (form 2), a real day of the years 1 to 9999 and a time of 00:00:00 to
// 23:59:59; micros is then its timestamp's binary value (microseconds from
// 2000-01-01 00:00:00). For these texts to_timestamp with the matching mask
// and the server's reading of that timestamp in the session's time zone give
// the same instant; any other text (one digit fields, fractions, 24:00, no
// date) keeps to_timestamp.
bool PlainIsoDateTime(std::string_view s, int form, int64_t& micros) {
  const size_t size = form == 1 ? 10 : 19;
  if (s.size() != size) return false;
  static constexpr char kShape[] = "dddd-dd-dd dd:dd:dd";
  for (size_t i = 0; i < size; ++i) {
    const bool digit = s[i] >= '0' && s[i] <= '9';
    if (kShape[i] == 'd' ? !digit : s[i] != kShape[i]) return false;
  }
  auto number = [&](size_t from, size_t n) {
    int v = 0;
    for (size_t i = from; i < from + n; ++i) v = v * 10 + (s[i] - '0');
    return v;
  };
  const int year = number(0, 4), month = number(5, 2), day = number(8, 2);
  if (year < 1 || month < 1 || month > 12 || day < 1 || day > DaysInAMonth(year, month)) return false;
  int seconds = 0;
  if (form == 2) {
    const int hour = number(11, 2), minute = number(14, 2), second = number(17, 2);
    if (hour > 23 || minute > 59 || second > 59) return false;
    seconds = hour * 3600 + minute * 60 + second;
  }
  constexpr int64_t kServerEpoch = 36526;  // 2000-01-01 in days from 1899-12-30
  const int64_t days = static_cast<int64_t>(EncodeDate(year, month, day)) - kServerEpoch;
  micros = (days * 86400 + seconds) * 1000000;
  return true;
}

// The array element types the rows' parameters may take: scalar types whose
// array text form uses "," between elements. Any other type keeps the VALUES
// statement.
const char* ArrayElementType(Oid type) {
  switch (type) {
    case kBool: return "bool";
    case kInt2: return "int2";
    case kInt4: return "int4";
    case kInt8: return "int8";
    case kFloat4: return "float4";
    case kFloat8: return "float8";
    case kNumeric: return "numeric";
    case kText: return "text";
    case kVarchar: return "varchar";
    case kBpchar: return "bpchar";
    case kDate: return "date";
    case kTime: return "time";
    case kTimestamp: return "timestamp";
    case kTimestamptz: return "timestamptz";
    case kBytea: return "bytea";
    case kUuid: return "uuid";
    default: return nullptr;
  }
}

void AppendBigEndian(std::string& out, uint64_t x, int bytes) {
  char b[8];
  for (int i = 0; i < bytes; ++i) b[i] = static_cast<char>((x >> (8 * (bytes - 1 - i))) & 0xff);
  out.append(b, static_cast<size_t>(bytes));
}
// The head of a one-dimensional array of n elements in the binary form.
void StartBinaryArray(std::string& out, bool nulls, Oid type, int n) {
  out.clear();
  AppendBigEndian(out, 1, 4);  // dimensions
  AppendBigEndian(out, nulls ? 1 : 0, 4);
  AppendBigEndian(out, type, 4);
  AppendBigEndian(out, static_cast<uint32_t>(n), 4);
  AppendBigEndian(out, 1, 4);  // lower bound
}
void AppendBinaryElement(std::string& out, uint64_t value, int width) {
  AppendBigEndian(out, static_cast<uint32_t>(width), 4);
  AppendBigEndian(out, value, width);
}
void AppendBinaryNull(std::string& out) { AppendBigEndian(out, 0xffffffffu, 4); }

// The array of rows offset .. offset+n-1 in the server's binary form, for
// an element type whose binary value the client holds exactly (integers
// in range, doubles, booleans, texts and bytes) when every value is of
// that kind; false leaves it to the text form.
bool BinaryArray(std::string& out, const TDacParam& p, int offset, int n, Oid type) {
  using K = TDacValue::TKind;
  K kind;
  int width = 0;
  switch (type) {
    case kBool: kind = K::Boolean, width = 1; break;
    case kInt2: kind = K::Integer, width = 2; break;
    case kInt4: kind = K::Integer, width = 4; break;
    case kInt8: kind = K::Integer, width = 8; break;
    case kFloat8: kind = K::Float, width = 8; break;
    case kText:
    case kVarchar:
    case kBpchar: kind = K::Text; break;
    case kBytea: kind = K::Bytes; break;
    default: return false;
  }
  bool nulls = false;
  for (int k = offset; k < offset + n; ++k) {
    const TDacValue& v = p.Item(k);
    if (v.Kind() == K::Null) {
      nulls = true;
      continue;
    }
    if (v.Kind() != kind) return false;
    if (kind == K::Integer && width < 8) {
      const int64_t x = v.IntegerValue(), limit = int64_t(1) << (8 * width - 1);
      if (x < -limit || x >= limit) return false;
    }
  }
  StartBinaryArray(out, nulls, type, n);
  for (int k = offset; k < offset + n; ++k) {
    const TDacValue& v = p.Item(k);
    if (v.Kind() == K::Null) {
      AppendBinaryNull(out);
    } else if (kind == K::Text || kind == K::Bytes) {
      AppendBigEndian(out, v.TextValue().size(), 4);
      out += v.TextValue();
    } else if (kind == K::Float) {
      const double d = v.FloatValue();
      uint64_t bits;
      std::memcpy(&bits, &d, sizeof bits);
      AppendBinaryElement(out, bits, width);
    } else {
      AppendBinaryElement(out, static_cast<uint64_t>(v.IntegerValue()), width);
    }
  }
  return true;
}

// A decimal text strictly of the form [-]digits[.digits] (at most 1000
// digits each side) as one element of the server's binary numeric form:
// the same digits and scale the server's text reading gives, so the same
// value, without that reading's cost. False for any other text, which
// keeps the text form.
bool AppendBinaryNumeric(std::string& out, std::string_view s) {
  constexpr size_t kMaxDigits = 1000;
  const bool negative = !s.empty() && s[0] == '-';
  if (negative) s.remove_prefix(1);
  const size_t dot = s.find('.');
  std::string_view whole = s.substr(0, dot);
  const std::string_view fraction = dot == std::string_view::npos ? std::string_view() : s.substr(dot + 1);
  if (whole.size() + fraction.size() == 0 || whole.size() > kMaxDigits || fraction.size() > kMaxDigits) return false;
  auto digits = [](std::string_view d) {
    return std::all_of(d.begin(), d.end(), [](char ch) { return ch >= '0' && ch <= '9'; });
  };
  if (!digits(whole) || !digits(fraction)) return false;
  while (!whole.empty() && whole[0] == '0') whole.remove_prefix(1);
  // Base-10000 digits: the whole part's in groups of four ending at the
  // point, the fraction's in groups of four starting there.
  uint16_t groups[2 * (kMaxDigits / 4 + 1)];
  size_t count = 0;
  auto number = [](std::string_view d) {
    unsigned v = 0;
    for (char ch : d) v = v * 10 + static_cast<unsigned>(ch - '0');
    return static_cast<uint16_t>(v);
  };
  for (size_t at = 0, n = whole.size() % 4 ? whole.size() % 4 : 4; at < whole.size(); at += n, n = 4)
    groups[count++] = number(whole.substr(at, n));
  int weight = static_cast<int>(count) - 1;
  static constexpr uint16_t kPad[] = {0, 1000, 100, 10, 1};  // a last fraction group of n digits, times this
  for (size_t at = 0; at < fraction.size(); at += 4) {
    const size_t n = std::min<size_t>(4, fraction.size() - at);
    groups[count++] = static_cast<uint16_t>(number(fraction.substr(at, n)) * kPad[n]);
  }
  size_t first = 0;
  while (first < count && !groups[first]) ++first;
  while (count > first && !groups[count - 1]) --count;
  const size_t n = count - first;
  weight = n ? weight - static_cast<int>(first) : 0;
  // length, digit count, weight, sign (zero has none), scale (digits after the point), digits
  unsigned char buf[4 + 8 + sizeof groups];
  auto put = [&buf](size_t at, unsigned v) {
    buf[at] = static_cast<unsigned char>(v >> 8);
    buf[at + 1] = static_cast<unsigned char>(v);
  };
  put(0, 0);
  put(2, static_cast<unsigned>(8 + 2 * n));
  put(4, static_cast<unsigned>(n));
  put(6, static_cast<uint16_t>(static_cast<int16_t>(weight)));
  put(8, negative && n ? 0x4000u : 0u);
  put(10, static_cast<unsigned>(fraction.size()));
  for (size_t g = 0; g < n; ++g) put(12 + 2 * g, groups[first + g]);
  out.append(reinterpret_cast<const char*>(buf), 12 + 2 * n);
  return true;
}

// The numeric array of rows offset .. offset+n-1 in binary form when every
// value is an integer, a NULL or a decimal text AppendBinaryNumeric takes.
bool BinaryNumericArray(std::string& out, const TDacParam& p, int offset, int n) {
  using K = TDacValue::TKind;
  StartBinaryArray(out, false, kNumeric, n);
  bool nulls = false;
  for (int k = offset; k < offset + n; ++k) {
    const TDacValue& v = p.Item(k);
    if (v.Kind() == K::Null) {
      nulls = true;
      AppendBinaryNull(out);
    } else if (v.Kind() == K::Integer) {
      char digits[24];
      auto [end, ec] = std::to_chars(digits, digits + sizeof digits, v.IntegerValue());
      AppendBinaryNumeric(out, std::string_view(digits, static_cast<size_t>(end - digits)));
    } else if (v.Kind() != K::Text || !AppendBinaryNumeric(out, v.TextValue())) {
      return false;
    }
  }
  if (nulls) out[7] = 1;  // the head's has-nulls flag
  return true;
}

// One element of an array's text form; null is NULL.
void AppendArrayElement(std::string& out, const char* text, size_t n) {
  if (!text) {
    out += "NULL";
    return;
  }
  out += '"';
  for (size_t i = 0; i < n; ++i) {
    if (text[i] == '"' || text[i] == '\\') out += '\\';
    out += text[i];
  }
  out += '"';
}

// Prepared on the server at its first execution, when the parameters'
// types are known, and again whenever they change: "SELECT :p + :p" or
// "CASE WHEN :p IS NULL" need them, and a typed NULL keeps its type.
class TPgStatement : public TDacStatement {
public:
  TPgStatement(TPgSession& s, const TDacParsedSql& sql)
      : FSession(s), FText(sql.Render(TDacParsedSql::TStyle::DollarNumber)), FCount(static_cast<int>(sql.Names.size())),
        FRowsInsert(RowsInsertOf(sql, s.Dialect())), FArrayColumns(ArrayColumnsOf(FRowsInsert)) {}
  ~TPgStatement() override {
    if (FSession.InFlight() == this) CompleteInFlight();
    if (!FName.empty()) FSession.Deallocate(FName);
    if (!FRowsName.empty()) FSession.Deallocate(FRowsName);
    if (!FArraysName.empty()) FSession.Deallocate(FArraysName);
  }

  int64_t Execute(const TDacParams& params, int iters, int offset) override {
    FStaged = false;  // its arrays are built anew
    CheckTexts(params, offset, iters);
    if (iters == 1) {
      Prepare(params, offset, 1);
      TResult r = Send(params, offset);
      return PQresultStatus(r.get()) == PGRES_TUPLES_OK ? 0 : Affected(r.get());
    }
    if (PrepareArrays(params, offset, iters) && BuildArrays(params, offset, iters)) return ExecuteArrays();
    // Pipelined: many executions per round trip, inside one transaction
    // or savepoint, so that a failing row undoes the others. Inside the
    // caller's transaction, when the rows fit one sync point, the savepoint
    // and its release travel in the same round trip as the rows.
    const int m = RowsPerStatement();
    const int statements = m > 1 ? iters / m + iters % m : iters;
    if (statements <= kChunk && FSession.InTransaction() && !FSession.InAtomicUnit())
      return ExecuteInSavepoint(params, iters, offset, m);
    TDacAtomicScope work(FSession);
    Prepare(params, offset, iters);
    // An insert of a VALUES row sends its rows m at a time; the rest alone.
    if (m > 1 && iters >= m) PrepareRows(m);
    PGconn* c = FSession.Conn();
    if (!PQenterPipelineMode(c)) Fail(c, nullptr);
    int64_t total = 0;
    std::string error, state;
    const int end = offset + iters;
    for (int position = offset; position < end && error.empty();) {
      int sent = 0;
      bool sendFailed = false;
      for (; sent < kChunk && position < end; ++sent) {
        const int rows = m > 1 && end - position >= m ? m : 1;
        if (!(rows > 1 ? SendRowsAsync(params, position, rows) : SendAsync(params, position))) {
          sendFailed = true;
          break;
        }
        position += rows;
      }
      PQpipelineSync(c);
      ReadPipelineResults(sent, total, error, state);
      if (sendFailed && error.empty()) error = TrimRight(PQerrorMessage(c));
      SkipToSync();
    }
    PQexitPipelineMode(c);
    if (!error.empty()) throw EDacError(error, state);
    work.Commit();
    return total;
  }

  // Deferred where the rows travel as arrays: they are built at once, and
  // inside the caller's transaction the savepoint, the rows and the release
  // are sent and their results read when asked for or when the connection
  // is needed. Elsewhere the staged rows run when they are sent.
  bool StageExecute(const TDacParams& params, int iters, int offset) override {
    FStaged = false;
    if (iters < 2 || FArrayColumns.empty() || FSession.Redshift()) return false;
    CheckTexts(params, offset, iters);
    // An execution may be pending: the connection is used (which completes
    // it) only when the statements must be made anew.
    if (!ArraysReady(params, offset, iters) && !PrepareArrays(params, offset, iters)) return false;
    if (!BuildArrays(params, offset, iters)) return false;
    FStaged = true;
    return true;
  }
  void StartStaged() override {
    if (!FStaged) throw EDacError("No rows are staged for execution.");
    if (FStarted) throw EDacError("The execution started before was not waited for.");
    FStaged = false;
    FSession.Free();
    FOutcome = nullptr;
    FOutcomeRows = 0;
    if (FSession.InTransaction() && !FSession.InAtomicUnit()) {
      FSent = SendArraysInSavepoint();
      FSession.SetInFlight(this);
    } else {
      try {
        FOutcomeRows = ExecuteArrays();
      } catch (...) {
        FOutcome = std::current_exception();
      }
    }
    FStarted = true;
  }
  int64_t WaitExecute() override {
    if (FSession.InFlight() == this) CompleteInFlight();
    if (!FStarted) return 0;
    FStarted = false;
    if (FOutcome) std::rethrow_exception(std::exchange(FOutcome, nullptr));
    return FOutcomeRows;
  }
  // Reads the results of the sent execution and keeps its outcome.
  void CompleteInFlight() noexcept {
    FSession.SetInFlight(nullptr);
    try {
      FOutcomeRows = EndSavepoint(FSent);
    } catch (...) {
      FOutcome = std::current_exception();
    }
  }

  std::unique_ptr<TDacCursor> Open(const TDacParams& params, int) override {
    CheckTexts(params, 0, 1);
    Prepare(params, 0, 1);
    PGconn* c = FSession.Conn();
    if (!SendAsync(params, 0)) Fail(c, nullptr);
    PQsetSingleRowMode(c);
    PGresult* first = PQgetResult(c);
    ExecStatusType st = first ? PQresultStatus(first) : PGRES_FATAL_ERROR;
    if (st == PGRES_SINGLE_TUPLE || st == PGRES_TUPLES_OK) return std::make_unique<TPgCursor>(FSession, first, FSession.Unicode());
    TResult r = Wrap(first);
    while (PGresult* end = PQgetResult(c)) PQclear(end);
    if (st != PGRES_COMMAND_OK) Fail(c, r.get());
    FAffectedRows = Affected(r.get());
    return nullptr;
  }

private:
  static constexpr int kChunk = 256;  // statements per sync point
  static constexpr const char* kSavepoint = "SAVEPOINT dac_unit_of_work";
  static constexpr const char* kRelease = "RELEASE SAVEPOINT dac_unit_of_work";
  // Reads the results of n statements sent in pipeline mode: the rows they
  // affected are added to total, the first error is kept.
  void ReadPipelineResults(int n, int64_t& total, std::string& error, std::string& state) {
    PGconn* c = FSession.Conn();
    for (int q = 0; q < n; ++q) {
      TResult r = Wrap(PQgetResult(c));
      if (!r) {
        if (error.empty()) error = TrimRight(PQerrorMessage(c));
        break;
      }
      ExecStatusType st = PQresultStatus(r.get());
      if (st == PGRES_COMMAND_OK) total += Affected(r.get());
      else if (st != PGRES_TUPLES_OK && st != PGRES_PIPELINE_ABORTED && error.empty()) {
        error = TrimRight(PQresultErrorMessage(r.get()));
        const char* s = PQresultErrorField(r.get(), PG_DIAG_SQLSTATE);
        state = s ? s : "";
      }
      while (PGresult* end = PQgetResult(c)) PQclear(end);
    }
  }
  // Reads up to the sync point.
  void SkipToSync() {
    while (PGresult* r = PQgetResult(FSession.Conn())) {
      bool sync = PQresultStatus(r) == PGRES_PIPELINE_SYNC;
      PQclear(r);
      if (sync) break;
    }
  }
  // The rows of one sync point in a savepoint of the open transaction, all
  // in one round trip: savepoint, rows, release. A failure rolls back to the
  // savepoint, as a unit of work does.
  int64_t ExecuteInSavepoint(const TDacParams& params, int iters, int offset, int m) {
    Prepare(params, offset, iters);
    if (m > 1 && iters >= m) PrepareRows(m);
    const int end = offset + iters;
    return RunInSavepoint([&](int& sent) {
      for (int position = offset; position < end;) {
        const int rows = m > 1 && end - position >= m ? m : 1;
        if (!(rows > 1 ? SendRowsAsync(params, position, rows) : SendAsync(params, position))) return false;
        ++sent;
        position += rows;
      }
      return true;
    });
  }
  // The statements send() sends (counting them in sent; false when sending
  // failed) between a savepoint and its release, in one round trip.
  template <typename TSend>
  int64_t RunInSavepoint(TSend send) {
    return EndSavepoint(BeginSavepoint(send));
  }
  // What was sent of a savepoint's round trip.
  struct TSentUnit {
    int Sent = 0;  // statements whose results are to be read
    bool SendOk = false;
  };
  // Sends the savepoint, what send() sends and the release, up to the sync point.
  template <typename TSend>
  TSentUnit BeginSavepoint(TSend send) {
    PGconn* c = FSession.Conn();
    if (!PQenterPipelineMode(c)) Fail(c, nullptr);
    auto command = [c](const char* sql) {
      return PQsendQueryParams(c, sql, 0, nullptr, nullptr, nullptr, nullptr, 0) == 1;
    };
    TSentUnit unit;
    unit.SendOk = command(kSavepoint);
    if (unit.SendOk) ++unit.Sent;
    if (unit.SendOk) unit.SendOk = send(unit.Sent);
    if (unit.SendOk) {
      unit.SendOk = command(kRelease);
      if (unit.SendOk) ++unit.Sent;
    }
    PQpipelineSync(c);
    return unit;
  }
  // Reads the results of BeginSavepoint's round trip; a failure rolls back
  // to the savepoint and raises the failing statement's error.
  int64_t EndSavepoint(const TSentUnit& unit) {
    PGconn* c = FSession.Conn();
    std::string error, state;
    int64_t affected = 0;
    ReadPipelineResults(unit.Sent, affected, error, state);
    if (!unit.SendOk && error.empty()) error = TrimRight(PQerrorMessage(c));
    SkipToSync();
    PQexitPipelineMode(c);
    if (error.empty()) return affected;
    // The release did not run: back to the savepoint, which then goes.
    if (PQtransactionStatus(c) != PQTRANS_IDLE) {
      try {
        FSession.Exec("ROLLBACK TO SAVEPOINT dac_unit_of_work");
        FSession.Exec(kRelease);
      } catch (...) {
        // The original error matters.
      }
    }
    throw EDacError(error, state);
  }
  // Parameters travel as C strings, which would end at a NUL character; the
  // server takes none in a text either (as COPY tells), so it is an error of
  // the row, raised before anything is sent.
  static void CheckTexts(const TDacParams& params, int offset, int n) {
    for (int k = offset; k < offset + n; ++k)
      for (int i = 0; i < params.Count(); ++i) {
        const TDacValue& v = params[i].Item(k);
        if (v.Kind() == TDacValue::TKind::Text && v.TextValue().find('\0') != std::string::npos)
          throw PgNulTextError();
      }
  }
  // Makes the server's statement fit the parameters' types; frees the connection.
  void Prepare(const TDacParams& params, int offset, int n) {
    FSession.Free();
    std::vector<Oid> types(static_cast<size_t>(FCount));
    for (int i = 0; i < FCount; ++i) types[static_cast<size_t>(i)] = ParamType(params[i], offset, n);
    if (!FName.empty() && types == FTypes) return;
    if (!FName.empty()) {
      FSession.Deallocate(FName);
      FName.clear();
    }
    std::string name = FSession.NewStatementName();
    TResult r = Wrap(PQprepare(FSession.Conn(), name.c_str(), FText.c_str(), FCount, types.data()));
    if (!r || !Ok(r.get())) Fail(FSession.Conn(), r.get());
    FName = std::move(name);
    FTypes = std::move(types);
  }
  void Values(const TDacParams& params, int k) {
    FBufs.resize(static_cast<size_t>(FCount));
    FValues.resize(static_cast<size_t>(FCount));
    for (int i = 0; i < FCount; ++i) FValues[i] = ParamText(params[i], k, FBufs[i]);
  }
  TResult Send(const TDacParams& params, int k) {
    Values(params, k);
    TResult r = Wrap(PQexecPrepared(FSession.Conn(), FName.c_str(), FCount, FValues.data(), nullptr, nullptr, 0));
    if (!r || !Ok(r.get())) Fail(FSession.Conn(), r.get());
    return r;
  }
  bool SendAsync(const TDacParams& params, int k) {
    Values(params, k);
    return PQsendQueryPrepared(FSession.Conn(), FName.c_str(), FCount, FValues.data(), nullptr, nullptr, 0) == 1;
  }
  // Whether the statements of the arrays are there for these rows' types.
  bool ArraysReady(const TDacParams& params, int offset, int n) {
    if (FName.empty() || FArraysName.empty() || FArraysKey != FTypes) return false;
    FRowTypes.resize(static_cast<size_t>(FCount));
    for (int i = 0; i < FCount; ++i) FRowTypes[static_cast<size_t>(i)] = ParamType(params[i], offset, n);
    return FRowTypes == FTypes;
  }
  // Whether rows of this statement travel as one array per parameter,
  // unnested by the server in one statement: for an insert of a VALUES row
  // of bare parameters and to_timestamp(parameter, 'mask'), when the types
  // the server gave the one-row statement's parameters are plain scalars
  // (a parameter of no declared type takes its column's). Prepares it.
  bool PrepareArrays(const TDacParams& params, int offset, int n) {
    if (FArrayColumns.empty() || FSession.Redshift()) return false;
    Prepare(params, offset, n);
    if (FArraysTried && FArraysKey == FTypes) return !FArraysName.empty();
    if (!FArraysName.empty()) {
      FSession.Deallocate(FArraysName);
      FArraysName.clear();
    }
    FArraysTried = true;
    FArraysKey = FTypes;
    PGconn* c = FSession.Conn();
    TResult d = Wrap(PQdescribePrepared(c, FName.c_str()));
    if (!d || !Ok(d.get())) Fail(c, d.get());
    if (PQnparams(d.get()) != FCount) return false;
    // unnest in the select list of a subquery: its rows come one by one, in
    // order, not gathered in a store first as from unnest in FROM.
    std::string list, unnest;
    FArrayTyped.assign(FArrayColumns.size(), -1);
    FArrayElements.assign(FArrayColumns.size(), 0);
    int typed = FCount;
    for (int i = 0; i < FCount; ++i) {
      const TPgArrayColumn& column = FArrayColumns[static_cast<size_t>(i)];
      const Oid type = PQparamtype(d.get(), i);
      const char* element = ArrayElementType(type);
      if (!element) return false;
      FArrayElements[static_cast<size_t>(i)] = type;
      const std::string number = std::to_string(i + 1);
      if (i) list += ',', unnest += ',';
      unnest += "unnest($" + number + "::" + element + "[]) AS c" + number;
      std::string value = "u.c" + number;
      if (column.ToTimestamp) value = "to_timestamp(" + value + ",'" + column.Mask + "')";
      if (column.ToTimestamp && column.IsoForm && type == kText) {
        // A value of the plain form travels typed in an array of its own;
        // any other keeps to_timestamp (that array has NULL there).
        FArrayTyped[static_cast<size_t>(i)] = typed++;
        value = "COALESCE(u.t" + number + "::timestamptz," + value + ")";
      }
      list += value;
    }
    for (int i = 0; i < FCount; ++i)
      if (FArrayTyped[static_cast<size_t>(i)] >= 0)
        unnest += ",unnest($" + std::to_string(FArrayTyped[static_cast<size_t>(i)] + 1) + "::timestamp[]) AS t" +
                  std::to_string(i + 1);
    std::string text = FRowsInsert.Head.substr(0, FRowsInsert.ValuesAt) + "SELECT " + list + " FROM (SELECT " + unnest +
                       ") AS u";
    // Should the server refuse this form, the rows go as before; inside the
    // caller's transaction a savepoint keeps that refusal from ending it.
    const bool inTransaction = FSession.InTransaction();
    if (inTransaction) FSession.Exec("SAVEPOINT dac_arrays");
    std::string name = FSession.NewStatementName();
    TResult r = Wrap(PQprepare(c, name.c_str(), text.c_str(), typed, nullptr));
    const bool prepared = r && Ok(r.get());
    if (inTransaction) {
      if (!prepared) FSession.Exec("ROLLBACK TO SAVEPOINT dac_arrays");
      FSession.Exec("RELEASE SAVEPOINT dac_arrays");
    }
    if (!prepared) return false;
    FArraysName = std::move(name);
    // Side by side in lockstep, the shorter arrays padded with NULL, only since 10.
    FEmptyArrays = PQserverVersion(c) >= 100000;
    FArrayTexts.resize(static_cast<size_t>(typed));
    FArrayValues.resize(static_cast<size_t>(typed));
    FArrayLengths.resize(static_cast<size_t>(typed));
    FArrayFormats.assign(static_cast<size_t>(typed), 0);
    return true;
  }
  // The arrays of rows offset .. offset+n-1; false when one is too large
  // for the server to take as one value.
  bool BuildArrays(const TDacParams& params, int offset, int n) {
    constexpr size_t kMaxArray = size_t(256) << 20;
    std::string buf;
    for (int i = 0; i < FCount; ++i) {
      std::string& a = FArrayTexts[static_cast<size_t>(i)];
      const int typedAt = FArrayTyped[static_cast<size_t>(i)];
      std::string* t = typedAt >= 0 ? &FArrayTexts[static_cast<size_t>(typedAt)] : nullptr;
      FArrayFormats[static_cast<size_t>(i)] = 0;
      const Oid element = FArrayElements[static_cast<size_t>(i)];
      if (!t && (element == kNumeric ? BinaryNumericArray(a, params[i], offset, n)
                                     : BinaryArray(a, params[i], offset, n, element))) {
        FArrayFormats[static_cast<size_t>(i)] = 1;
        continue;
      }
      a.assign(1, '{');
      if (t) {
        FArrayFormats[static_cast<size_t>(typedAt)] = 1;
        StartBinaryArray(*t, true, kTimestamp, n);
      }
      const TDacParam& p = params[i];
      int typedValues = 0, otherValues = 0;  // of a column with a typed array
      for (int k = offset; k < offset + n; ++k) {
        if (k > offset) a += ',';
        const TDacValue& v = p.Item(k);
        int64_t micros = 0;
        if (t && v.Kind() == TDacValue::TKind::Text &&
            PlainIsoDateTime(v.TextValue(), FArrayColumns[static_cast<size_t>(i)].IsoForm, micros)) {
          AppendBinaryElement(*t, static_cast<uint64_t>(micros), 8);
          a += "NULL";
          ++typedValues;
          continue;
        }
        if (t) AppendBinaryNull(*t);
        if (t && v.Kind() != TDacValue::TKind::Null) ++otherValues;
        if (v.Kind() == TDacValue::TKind::Integer) {
          char digits[24];
          auto [end, ec] = std::to_chars(digits, digits + sizeof digits, v.IntegerValue());
          a.append(digits, end);
        } else if (v.Kind() == TDacValue::TKind::Text) {
          AppendArrayElement(a, v.TextValue().data(), v.TextValue().size());
        } else {
          const char* text = ParamText(p, k, buf);
          AppendArrayElement(a, text, text ? std::strlen(text) : 0);
        }
      }
      a += '}';
      // Arrays unnested side by side give rows up to the longest one, the
      // shorter ones NULL: of a column's two arrays one that holds only NULL
      // goes empty (nothing to read or unnest), the other keeping the count.
      if (t && FEmptyArrays) {
        if (!otherValues) {
          a.assign("{}");
        } else if (!typedValues) {
          t->assign("{}");
          FArrayFormats[static_cast<size_t>(typedAt)] = 0;
        }
      }
    }
    for (size_t i = 0; i < FArrayTexts.size(); ++i) {
      if (FArrayTexts[i].size() > kMaxArray) return false;
      FArrayValues[i] = FArrayTexts[i].data();
      FArrayLengths[i] = static_cast<int>(FArrayTexts[i].size());
    }
    return true;
  }
  // The rows of the arrays BuildArrays made, in one statement; all or none apply.
  int64_t ExecuteArrays() {
    if (FSession.InTransaction() && !FSession.InAtomicUnit()) return EndSavepoint(SendArraysInSavepoint());
    PGconn* c = FSession.Conn();
    const int count = static_cast<int>(FArrayValues.size());
    TDacAtomicScope work(FSession);
    TResult r = Wrap(PQexecPrepared(c, FArraysName.c_str(), count, FArrayValues.data(), FArrayLengths.data(),
                                    FArrayFormats.data(), 0));
    if (!r || !Ok(r.get())) Fail(c, r.get());
    work.Commit();
    return Affected(r.get());
  }
  // The arrays' statement between a savepoint and its release, sent (libpq
  // has copied the arrays: they may be built anew at once).
  TSentUnit SendArraysInSavepoint() {
    PGconn* c = FSession.Conn();
    const int count = static_cast<int>(FArrayValues.size());
    return BeginSavepoint([&](int& sent) {
      if (PQsendQueryPrepared(c, FArraysName.c_str(), count, FArrayValues.data(), FArrayLengths.data(),
                              FArrayFormats.data(), 0) != 1)
        return false;
      ++sent;
      return true;
    });
  }
  // Rows in one statement: as many as the protocol's 65535 parameters allow, at most 100.
  int RowsPerStatement() const {
    if (FRowsInsert.Row.empty()) return 1;
    return std::min(100, 65535 / FCount);
  }
  // The statement of m rows, with the one-row statement's parameter types.
  void PrepareRows(int m) {
    std::vector<Oid> types;
    types.reserve(static_cast<size_t>(m * FCount));
    for (int r = 0; r < m; ++r) types.insert(types.end(), FTypes.begin(), FTypes.end());
    if (!FRowsName.empty() && types == FRowsTypes) return;
    if (!FRowsName.empty()) {
      FSession.Deallocate(FRowsName);
      FRowsName.clear();
    }
    std::string text = FRowsInsert.Head;
    char number[16];
    for (int r = 0; r < m; ++r) {
      if (r) text += ',';
      text += FRowsInsert.Row[0];
      for (int i = 0; i < FCount; ++i) {
        auto [end, ec] = std::to_chars(number, number + sizeof number, r * FCount + i + 1);
        text += '$';
        text.append(number, end);
        text += FRowsInsert.Row[static_cast<size_t>(i) + 1];
      }
    }
    std::string name = FSession.NewStatementName();
    TResult r = Wrap(PQprepare(FSession.Conn(), name.c_str(), text.c_str(), m * FCount, types.data()));
    if (!r || !Ok(r.get())) Fail(FSession.Conn(), r.get());
    FRowsName = std::move(name);
    FRowsTypes = std::move(types);
  }
  bool SendRowsAsync(const TDacParams& params, int k, int m) {
    const size_t count = static_cast<size_t>(m * FCount);
    FRowsBufs.resize(count);
    FRowsValues.resize(count);
    for (int r = 0; r < m; ++r)
      for (int i = 0; i < FCount; ++i) {
        const size_t at = static_cast<size_t>(r * FCount + i);
        FRowsValues[at] = ParamText(params[i], k + r, FRowsBufs[at]);
      }
    return PQsendQueryPrepared(FSession.Conn(), FRowsName.c_str(), static_cast<int>(count), FRowsValues.data(),
                               nullptr, nullptr, 0) == 1;
  }
  TPgSession& FSession;
  std::string FText;
  std::string FName;  // empty until prepared
  std::vector<Oid> FTypes;
  int FCount;
  std::vector<std::string> FBufs;
  std::vector<const char*> FValues;
  TPgRowsInsert FRowsInsert;
  std::vector<TPgArrayColumn> FArrayColumns;  // empty: rows never travel as arrays
  std::string FArraysName;  // the statement over arrays; empty until prepared or when it cannot be
  std::vector<Oid> FArraysKey;  // the one-row statement's types it was made for
  bool FArraysTried = false;
  std::vector<int> FArrayTyped;  // per column: its timestamptz array's parameter index, or -1
  bool FEmptyArrays = false;  // whether an array of only NULL may go empty
  std::vector<Oid> FArrayElements;  // per column: its array's element type
  std::vector<std::string> FArrayTexts;  // per parameter: its array, in text or binary form
  std::vector<const char*> FArrayValues;
  std::vector<int> FArrayLengths, FArrayFormats;
  std::string FRowsName;  // the statement of many rows; empty until prepared
  std::vector<Oid> FRowsTypes;
  std::vector<std::string> FRowsBufs;
  std::vector<const char*> FRowsValues;
  // A started execution: what was sent, and its outcome once read.
  TSentUnit FSent;
  bool FStaged = false;  // BuildArrays holds rows to send
  bool FStarted = false;
  std::vector<Oid> FRowTypes;  // ArraysReady's
  int64_t FOutcomeRows = 0;
  std::exception_ptr FOutcome;
};

void TPgSession::CompleteInFlight() noexcept {
  if (FInFlight) FInFlight->CompleteInFlight();
}

std::unique_ptr<TDacStatement> TPgSession::Prepare(const TDacParsedSql& sql) {
  return std::make_unique<TPgStatement>(*this, sql);
}

// Catalog queries; $1 schema, $2 table, $3 index ('' = any). Without a
// schema the user's schemas are read, not the server's own.
const char* const kSchemaFilter =
    "(($1 = '' AND n.nspname NOT LIKE 'pg\\_%' AND n.nspname <> 'information_schema') OR n.nspname = $1)";

void TPgSession::ReadMetaData(const std::string& kind, const TStringList& restr, TDacMemCursor& out) {
  std::vector<std::string> args = {restr.Values("TABLE_SCHEMA"), restr.Values("TABLE_NAME"),
                                   restr.Values("INDEX_NAME")};
  std::string sql;
  if (kind == kDacMetaTables) {
    sql = std::string("SELECT current_database(), n.nspname, c.relname, "
                      "CASE WHEN c.relkind IN ('v','m') THEN 'VIEW' ELSE 'TABLE' END "
                      "FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                      "WHERE c.relkind IN ('r','p','v','m','f') AND ") +
          kSchemaFilter + " AND ($2 = '' OR c.relname = $2) ORDER BY 2, 3";
  } else if (kind == kDacMetaColumns) {
    sql = std::string(
              "SELECT current_database(), n.nspname, c.relname, a.attname, a.attnum, "
              "CASE t.typname WHEN 'varchar' THEN 'varchar' WHEN 'bpchar' THEN 'char' WHEN 'numeric' THEN 'numeric' "
              "ELSE format_type(a.atttypid, NULL) END, "
              "CASE WHEN t.typname IN ('varchar','bpchar') AND a.atttypmod > 4 THEN a.atttypmod - 4 END, "
              "CASE WHEN t.typname = 'numeric' AND a.atttypmod > 4 THEN ((a.atttypmod - 4) >> 16) & 65535 END, "
              "CASE WHEN t.typname = 'numeric' AND a.atttypmod > 4 THEN (a.atttypmod - 4) & 65535 END, "
              "CASE WHEN a.attnotnull THEN 0 ELSE 1 END, pg_get_expr(d.adbin, d.adrelid) "
              "FROM pg_attribute a JOIN pg_class c ON c.oid = a.attrelid "
              "JOIN pg_namespace n ON n.oid = c.relnamespace JOIN pg_type t ON t.oid = a.atttypid "
              "LEFT JOIN pg_attrdef d ON d.adrelid = a.attrelid AND d.adnum = a.attnum "
              "WHERE a.attnum > 0 AND NOT a.attisdropped AND c.relkind IN ('r','p','v','m','f') AND ") +
          kSchemaFilter + " AND ($2 = '' OR c.relname = $2) ORDER BY 2, 3, 5";
  } else if (kind == kDacMetaIndexes) {
    sql = std::string("SELECT current_database(), n.nspname, c.relname, current_database(), n.nspname, "
                      "ic.relname, CASE WHEN x.indisunique THEN 1 ELSE 0 END "
                      "FROM pg_index x JOIN pg_class c ON c.oid = x.indrelid "
                      "JOIN pg_class ic ON ic.oid = x.indexrelid JOIN pg_namespace n ON n.oid = c.relnamespace "
                      "WHERE ") +
          kSchemaFilter + " AND ($2 = '' OR c.relname = $2) AND ($3 = '' OR ic.relname = $3) ORDER BY 2, 3, 6";
  } else {
    sql = std::string("SELECT current_database(), n.nspname, c.relname, current_database(), n.nspname, "
                      "ic.relname, COALESCE(a.attname, pg_get_indexdef(x.indexrelid, k.n::int, true)), k.n, "
                      "CASE WHEN (x.indoption[k.n - 1] & 1) = 1 THEN 'DESC' ELSE 'ASC' END "
                      "FROM pg_index x JOIN pg_class c ON c.oid = x.indrelid "
                      "JOIN pg_class ic ON ic.oid = x.indexrelid JOIN pg_namespace n ON n.oid = c.relnamespace "
                      "CROSS JOIN LATERAL unnest(x.indkey::int2[]) WITH ORDINALITY AS k(attnum, n) "
                      "LEFT JOIN pg_attribute a ON a.attrelid = c.oid AND a.attnum = k.attnum AND k.attnum > 0 "
                      "WHERE k.n <= x.indnkeyatts AND ") +
          kSchemaFilter + " AND ($2 = '' OR c.relname = $2) AND ($3 = '' OR ic.relname = $3) ORDER BY 2, 3, 6, 8";
  }
  if (kind == kDacMetaTables || kind == kDacMetaColumns) args.pop_back();  // no index name there
  TResult res = ExecParams(sql, args);
  const auto& defs = out.FieldDefs();
  std::string type = restr.Values("TABLE_TYPE");
  for (int row = 0; row < PQntuples(res.get()); ++row) {
    if (kind == kDacMetaTables && !type.empty() && !SameText(type, PQgetvalue(res.get(), row, 3))) continue;
    auto& v = out.AddRow();
    for (size_t i = 0; i < defs.size() && static_cast<int>(i) < PQnfields(res.get()); ++i) {
      if (PQgetisnull(res.get(), row, static_cast<int>(i))) continue;
      std::string s = PQgetvalue(res.get(), row, static_cast<int>(i));
      if (defs[i].DataType == ftInteger) v[i].SetInteger(StrToInt64Def(s, 0));
      else v[i].SetText(std::move(s));
    }
  }
}

// COPY text form of one value.
void CopyText(const TDacValue& v, TFieldType type, std::string& out) {
  switch (v.Kind()) {
    case TDacValue::TKind::Null: out += "\\N"; return;
    case TDacValue::TKind::Boolean: out += v.IntegerValue() ? 't' : 'f'; return;
    case TDacValue::TKind::Integer: out += IntToStr(v.IntegerValue()); return;
    case TDacValue::TKind::Float: {
      double d = v.FloatValue();
      out += std::isnan(d) ? "NaN" : std::isinf(d) ? (d > 0 ? "Infinity" : "-Infinity") : v.AsText();
      return;
    }
    case TDacValue::TKind::DateTime: {
      char text[kDacDateTimeTextMax];
      out.append(text, WriteDacDateTimeText(text, v.FloatValue(), type));
      return;
    }
    case TDacValue::TKind::Bytes:
      out += "\\\\x";  // COPY text: the backslash itself escaped
      AppendHex(out, v.TextValue());
      return;
    case TDacValue::TKind::Text:
      for (char c : v.TextValue()) {
        switch (c) {
          case '\\': out += "\\\\"; break;
          case '\t': out += "\\t"; break;
          case '\n': out += "\\n"; break;
          case '\r': out += "\\r"; break;
          default: out.push_back(c);
        }
      }
      return;
  }
}

int64_t TPgSession::BulkLoad(const std::string& table, TDacDataSet& data) {
  const int n = data.FieldCount();
  if (n == 0) throw EDacError("The data to load has no fields");
  std::string sql = "COPY " + table + " (";
  for (int i = 0; i < n; ++i) sql += (i ? ", " : "") + QuoteIdentifier(data.Fields(i).FieldName());
  sql += ") FROM STDIN";
  TDacAtomicScope work(*this);
  TResult r = Wrap(PQexec(FConn, sql.c_str()));
  if (!r || PQresultStatus(r.get()) != PGRES_COPY_IN) Fail(FConn, r.get());
  std::string buf;
  int64_t rows = 0;
  std::string sendError;
  auto flush = [&] {
    if (!buf.empty() && PQputCopyData(FConn, buf.data(), static_cast<int>(buf.size())) != 1)
      sendError = TrimRight(PQerrorMessage(FConn));
    buf.clear();
  };
  for (data.First(); !data.Eof() && sendError.empty(); data.Next(), ++rows) {
    for (int i = 0; i < n; ++i) {
      if (i) buf.push_back('\t');
      CopyText(data.Fields(i).Value(), data.Fields(i).DataType(), buf);
    }
    buf.push_back('\n');
    if (buf.size() >= (1u << 20)) flush();
  }
  if (sendError.empty()) flush();
  PQputCopyEnd(FConn, sendError.empty() ? nullptr : "the client stopped sending");
  r = Wrap(PQgetResult(FConn));
  bool ok = r && PQresultStatus(r.get()) == PGRES_COMMAND_OK;
  std::string msg = ok ? "" : TrimRight(r ? PQresultErrorMessage(r.get()) : PQerrorMessage(FConn));
  const char* state = !ok && r ? PQresultErrorField(r.get(), PG_DIAG_SQLSTATE) : nullptr;
  std::string st = state ? state : "";
  r.reset();
  while (PGresult* end = PQgetResult(FConn)) PQclear(end);
  if (!ok) throw EDacError(sendError.empty() ? msg : sendError, st);
  work.Commit();
  return rows;
}

}  // namespace

std::unique_ptr<TDacSession> TPostgreSQLUniProvider::Connect(const TDacConnection& connection) const {
  return std::make_unique<TPgSession>(connection, "5432", false);
}

std::unique_ptr<TDacSession> TRedshiftUniProvider::Connect(const TDacConnection& connection) const {
  return std::make_unique<TPgSession>(connection, "5439", true);
}
