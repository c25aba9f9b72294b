// The MySQL provider over MariaDB Connector/C (also for MariaDB servers).
// Statements with parameters run as server-side prepared statements; result
// sets are read whole into the client, so the connection is free at once.
#include <mysql.h>

#include <algorithm>
#include <charconv>

#include "app/SysUtils.h"
#include "dac/DacConnection.h"
#include "dac/DacError.h"
#include "dac/DacProvider.h"
#include "dac/DacSession.h"

namespace {

// Reads the connection's last message, SQLSTATE and error number, so it must come right after the
// failing client call.
[[noreturn]] void Fail(MYSQL* m) { throw EDacError(mysql_error(m), mysql_sqlstate(m), static_cast<int>(mysql_errno(m))); }

// Returned rather than thrown, so a caller can release the handle before throwing.
EDacError StmtError(MYSQL_STMT* s) {
  return EDacError(mysql_stmt_error(s), mysql_stmt_sqlstate(s), static_cast<int>(mysql_stmt_errno(s)));
}

[[noreturn]] void FailStmt(MYSQL_STMT* s) { throw StmtError(s); }

// The error of reading a result; the result is let go.
[[noreturn]] void FailStmtResult(MYSQL_STMT* s) {
  // Taken before the result is freed, so the report describes the failing call.
  EDacError e = StmtError(s);
  mysql_stmt_free_result(s);
  throw e;
}

constexpr unsigned kBinaryCharset = 63;
// How long connecting may take before it fails.
constexpr unsigned kConnectTimeoutSeconds = 30;

TDacFieldDef FieldOf(const MYSQL_FIELD& f, bool unicode) {
  TDacFieldDef d;
  d.Name = f.name ? f.name : "";
  d.Required = (f.flags & NOT_NULL_FLAG) != 0;
  bool binary = f.charsetnr == kBinaryCharset;
  auto text = [&](TFieldType narrow, TFieldType wide) { return unicode ? wide : narrow; };
  // For text columns the length is in bytes, up to 4 per utf8mb4 character, so a length of 40
  // gives Size 10. Binary columns keep the byte length.
  int chars = static_cast<int>(binary ? f.length : f.length / 4);
  switch (f.type) {
    case MYSQL_TYPE_TINY:
    case MYSQL_TYPE_SHORT:
    case MYSQL_TYPE_YEAR: d.DataType = ftSmallint; break;
    case MYSQL_TYPE_LONG:
    // Only an unsigned 32-bit INT can exceed the signed int range; INT24 always fits, so it stays
    // ftInteger.
    case MYSQL_TYPE_INT24: d.DataType = (f.flags & UNSIGNED_FLAG) && f.type == MYSQL_TYPE_LONG ? ftLargeint : ftInteger; break;
    case MYSQL_TYPE_LONGLONG:
    case MYSQL_TYPE_BIT: d.DataType = ftLargeint; break;
    case MYSQL_TYPE_FLOAT: d.DataType = ftFloat; d.Precision = 7; break;
    case MYSQL_TYPE_DOUBLE: d.DataType = ftFloat; d.Precision = 15; break;
    case MYSQL_TYPE_DECIMAL:
    case MYSQL_TYPE_NEWDECIMAL:
      d.Size = static_cast<int>(f.decimals);
      // The length counts a decimal point when there are decimals and a sign when the column is
      // signed. By this formula, signed length 12 with 2 decimals gives Precision 10, and unsigned
      // length 11 gives 10 too.
      d.Precision = static_cast<int>(f.length) - (f.decimals > 0 ? 1 : 0) - ((f.flags & UNSIGNED_FLAG) ? 0 : 1);
      // Up to 18 digits fit ftBCD. Wider columns, and those whose precision works out to zero or
      // less, become ftFMTBcd.
      d.DataType = d.Precision > 0 && d.Precision <= 18 ? ftBCD : ftFMTBcd;
      break;
    case MYSQL_TYPE_DATE:
    case MYSQL_TYPE_NEWDATE: d.DataType = ftDate; break;
    case MYSQL_TYPE_TIME: d.DataType = ftTime; break;
    case MYSQL_TYPE_DATETIME: d.DataType = ftDateTime; break;
    case MYSQL_TYPE_TIMESTAMP: d.DataType = ftTimeStamp; break;
    case MYSQL_TYPE_STRING:
      d.DataType = binary ? ftBytes : text(ftFixedChar, ftFixedWideChar);
      d.Size = chars;
      break;
    case MYSQL_TYPE_VAR_STRING:
    case MYSQL_TYPE_VARCHAR:
      d.DataType = binary ? ftVarBytes : text(ftString, ftWideString);
      d.Size = chars;
      break;
    case MYSQL_TYPE_TINY_BLOB:
    case MYSQL_TYPE_MEDIUM_BLOB:
    case MYSQL_TYPE_LONG_BLOB:
    case MYSQL_TYPE_BLOB:
    case MYSQL_TYPE_GEOMETRY: d.DataType = binary ? ftBlob : text(ftMemo, ftWideMemo); break;
    default: d.DataType = text(ftMemo, ftWideMemo); break;
  }
  return d;
}

void ReadValue(const char* p, size_t n, const TDacFieldDef& f, bool bit, TDacValue& v) {
  std::string_view s(p, n);
  if (bit) {  // BIT(n): big-endian bytes
    int64_t x = 0;
    // Shifts in one byte at a time, so bytes 0x01 0x02 give 258.
    for (size_t i = 0; i < n; ++i) x = (x << 8) | static_cast<unsigned char>(p[i]);
    v.SetInteger(x);
    return;
  }
  // ReadResult binds every column as a string, so numbers arrive as text and are parsed here.
  if (IsDacIntegerKind(f.DataType)) {
    int64_t x = 0;
    if (std::from_chars(p, p + n, x).ec == std::errc()) v.SetInteger(x);
    else v.SetText(std::string(s));  // an unsigned value beyond the signed range
  } else if (f.DataType == ftFloat) {
    double x = 0;
    if (std::from_chars(p, p + n, x).ec == std::errc()) v.SetFloat(x);
    else v.SetText(std::string(s));
  } else if (IsDacDateTimeKind(f.DataType)) {
    TDateTime d = 0;
    if (TryDacTextToDateTime(s, d)) v.SetDateTime(d);
    else v.SetText(std::string(s));  // zero dates, times beyond a day
  } else if (IsDacBytesKind(f.DataType)) {
    v.SetBytes(std::string(s));
  } else {
    v.SetText(std::string(s));
  }
}

// A prepared statement's stored result, read whole into memory.
std::unique_ptr<TDacMemCursor> ReadResult(MYSQL_STMT* st, MYSQL_RES* meta, bool unicode) {
  // Needs mysql_stmt_store_result to have run first: it fills max_length
  // (STMT_ATTR_UPDATE_MAX_LENGTH) and keeps the rows in the client for fetching.
  unsigned n = mysql_num_fields(meta);
  MYSQL_FIELD* fields = mysql_fetch_fields(meta);
  std::vector<TDacFieldDef> defs;
  std::vector<bool> bit(n);
  for (unsigned i = 0; i < n; ++i) {
    defs.push_back(FieldOf(fields[i], unicode));
    bit[i] = fields[i].type == MYSQL_TYPE_BIT;
  }
  auto cursor = std::make_unique<TDacMemCursor>(std::move(defs));
  const std::vector<TDacFieldDef>& f = cursor->FieldDefs();
  std::vector<MYSQL_BIND> binds(n);
  std::vector<std::vector<char>> bufs(n);
  std::vector<unsigned long> lengths(n);
  std::vector<my_bool> nulls(n), errors(n);
  for (unsigned i = 0; i < n; ++i) {
    // Each buffer is sized by the column's longest stored value (at least 64) plus one. A value
    // that is still longer is fetched again below.
    bufs[i].resize(std::max<unsigned long>(fields[i].max_length, 64) + 1);
    binds[i].buffer_type = MYSQL_TYPE_STRING;
    binds[i].buffer = bufs[i].data();
    binds[i].buffer_length = static_cast<unsigned long>(bufs[i].size());
    binds[i].length = &lengths[i];
    binds[i].is_null = &nulls[i];
    binds[i].error = &errors[i];
  }
  // A result with no columns has nothing to bind.
  if (n && mysql_stmt_bind_result(st, binds.data())) FailStmtResult(st);
  for (;;) {
    int rc = mysql_stmt_fetch(st);
    if (rc == MYSQL_NO_DATA) break;
    // Only 1 is an error here. MYSQL_DATA_TRUNCATED falls through, because the length check below
    // handles a truncated column.
    if (rc == 1) FailStmtResult(st);
    std::vector<TDacValue>& row = cursor->AddRow();
    for (unsigned i = 0; i < n; ++i) {
      // A NULL column is skipped, so its value stays as AddRow made it.
      if (nulls[i]) continue;
      // lengths[i] holds the full length of the value even when the buffer held only part of it.
      if (lengths[i] > bufs[i].size()) {
        // Longer than the buffer: fetch this column again in full.
        std::vector<char> big(lengths[i]);
        MYSQL_BIND b{};
        b.buffer_type = MYSQL_TYPE_STRING;
        b.buffer = big.data();
        b.buffer_length = lengths[i];
        unsigned long len = 0;
        b.length = &len;
        // Offset 0 reads the value again from its start into a buffer of its full length.
        if (mysql_stmt_fetch_column(st, &b, i, 0)) FailStmtResult(st);
        ReadValue(big.data(), len, f[i], bit[i], row[i]);
      } else {
        ReadValue(bufs[i].data(), lengths[i], f[i], bit[i], row[i]);
      }
    }
  }
  return cursor;
}

class TMySession;

// A server-side prepared statement: the constructor prepares the "?" text once, and each run binds
// one row of parameter items. FRefs maps each "?" in order to its parameter, so a name used twice
// is bound twice.
class TMyStatement : public TDacStatement {
public:
  TMyStatement(TMySession& s, MYSQL* m, const TDacParsedSql& sql, bool unicode);
  // Holds FSession by reference, so the session must outlive its statements.
  ~TMyStatement() override { mysql_stmt_close(FSt); }

  int64_t Execute(const TDacParams& params, int iters, int offset) override;
  std::unique_ptr<TDacCursor> Open(const TDacParams& params, int fetchRows) override;

private:
  void Bind(const TDacParams& params, int k);
  int64_t Run();
  TMySession& FSession;
  MYSQL_STMT* FSt = nullptr;
  std::vector<int> FRefs;
  bool FUnicode;
  // Per placeholder: the binding and the value it points at (sized once).
  std::vector<MYSQL_BIND> FBinds;
  std::vector<MYSQL_TIME> FTimes;
  std::vector<long long> FInts;
  std::vector<double> FFloats;
  std::vector<signed char> FBools;
  // The byte length of each text or bytes value, which its binding's length field points at. Like
  // the vectors above, it is never resized after the constructor, so the pointers in FBinds stay
  // valid.
  std::vector<unsigned long> FLengths;
};

// One MySQL connection. The constructor connects and makes the session strict. The catalog helpers
// run through Select, which prepares statements on this same connection.
class TMySession : public TDacSession {
public:
  explicit TMySession(const TDacConnection& c)
      : FUnicode(c.UseUnicode()),
        FHost(c.Server().empty() ? "localhost" : c.Server()),
        FUser(c.Username()),
        FPassword(c.Password()),
        FPort(static_cast<unsigned>(c.Port() > 0 ? c.Port() : 3306)) {
    FConn = mysql_init(nullptr);
    if (!FConn) throw EDacError("The MySQL client could not be started.");
    // utf8mb4 makes text in both directions UTF-8, with four-byte characters included.
    mysql_options(FConn, MYSQL_SET_CHARSET_NAME, "utf8mb4");
    // LOAD DATA LOCAL lets the server ask for any file of the client: off.
    unsigned int off = 0;
    mysql_options(FConn, MYSQL_OPT_LOCAL_INFILE, &off);
    unsigned int timeout = kConnectTimeoutSeconds;
    mysql_options(FConn, MYSQL_OPT_CONNECT_TIMEOUT, &timeout);
    // An update counts the rows it matched, as on the other kinds: a row
    // updated to the values it already holds is still a row found.
    if (!mysql_real_connect(FConn, FHost.c_str(), FUser.empty() ? nullptr : FUser.c_str(),
                            FPassword.empty() ? nullptr : FPassword.c_str(),
                            c.Database().empty() ? nullptr : c.Database().c_str(), FPort, nullptr,
                            CLIENT_MULTI_RESULTS | CLIENT_FOUND_ROWS)) {
      // The error is read while the handle still exists; mysql_close frees it.
      EDacError e(mysql_error(FConn), mysql_sqlstate(FConn), static_cast<int>(mysql_errno(FConn)));
      mysql_close(FConn);
      throw e;
    }
    // Kept for KILL QUERY, which names the session by this id.
    FThreadId = mysql_thread_id(FConn);
    // This program's sessions refuse a value a column cannot hold with its
    // row, as the other kinds do, whatever the server's default.
    try {
      // A constructor that throws gets no destructor call, so the handle is closed here.
      ExecuteDirect(kDacMySqlStrictSession);
    } catch (...) {
      mysql_close(FConn);
      throw;
    }
  }
  // The protocol has no cancel of its own: KILL QUERY on a connection of its
  // own ends the statement (the transaction stays). KILL QUERY ends whatever
  // the session runs when it arrives: whether the statement still runs is
  // asked once that connection is open, just before it is sent.
  std::unique_ptr<TDacCancelRequest> CancelRequest() override {
    // Copies the host, credentials, port and thread id, and never touches the session's FConn.
    class TRequest : public TDacCancelRequest {
    public:
      TRequest(const TMySession& s)
          : FHost(s.FHost), FUser(s.FUser), FPassword(s.FPassword), FPort(s.FPort), FThreadId(s.FThreadId) {}
      void Send(const std::function<bool()>& stillRunning) override {
        MYSQL* killer = mysql_init(nullptr);
        if (!killer) return;
        // A server that does not answer keeps the cancel no longer than this.
        unsigned int timeout = 5;
        mysql_options(killer, MYSQL_OPT_CONNECT_TIMEOUT, &timeout);
        mysql_options(killer, MYSQL_OPT_READ_TIMEOUT, &timeout);
        mysql_options(killer, MYSQL_OPT_WRITE_TIMEOUT, &timeout);
        // No database is given, since KILL QUERY needs none. A failure to connect or to run the
        // KILL is silent, and the cancel then has no effect.
        if (mysql_real_connect(killer, FHost.c_str(), FUser.empty() ? nullptr : FUser.c_str(),
                               FPassword.empty() ? nullptr : FPassword.c_str(), nullptr, FPort, nullptr, 0) &&
            stillRunning()) {
          const std::string kill = "KILL QUERY " + std::to_string(FThreadId);
          mysql_real_query(killer, kill.data(), kill.size());
        }
        mysql_close(killer);
      }

    private:
      std::string FHost, FUser, FPassword;
      unsigned FPort;
      unsigned long FThreadId;
    };
    return std::make_unique<TRequest>(*this);
  }
  ~TMySession() override { mysql_close(FConn); }

  // Backslash escapes and "#" comments are on and brackets are off: MySQL quotes identifiers with
  // backticks, and "[" is not a quote.
  TDacSqlDialect Dialect() const override {
    TDacSqlDialect d;
    d.BackslashEscapes = d.HashComments = true;
    d.BracketIdentifiers = false;
    return d;
  }
  std::string ServerVersion() override { return std::string("MySQL ") + mysql_get_server_info(FConn); }
  std::string CurrentSchema() override {
    std::string r;
    // DATABASE() is NULL when no database is selected, and AsText of NULL gives "".
    Select("SELECT DATABASE()", {}, [&](const std::vector<TDacValue>& row) { r = row[0].AsText(); });
    return r;
  }
  void StartTransaction() override { ExecuteDirect("START TRANSACTION"); }
  void Commit() override { ExecuteDirect("COMMIT"); }
  void Rollback() override { ExecuteDirect("ROLLBACK"); }
  // The client does not reconnect by itself, so a failed ping means the session is gone.
  bool Lost() override { return mysql_ping(FConn) != 0; }
  // The server reports it with every answer; "BEGIN" in SQL text counts too,
  // so that a unit of work inside it takes a savepoint instead of a START
  // TRANSACTION, which would commit the caller's work.
  bool InTransaction() const override {
    // Reads the status the client kept from the last reply, without asking the server. A failed
    // call counts as no transaction.
    unsigned int status = 0;
    return mariadb_get_infov(FConn, MARIADB_CONNECTION_SERVER_STATUS, &status) == 0 &&
           (status & SERVER_STATUS_IN_TRANS) != 0;
  }

  std::unique_ptr<TDacStatement> Prepare(const TDacParsedSql& sql) override {
    // Each call makes a new server-side statement, closed when the returned object is destroyed.
    return std::make_unique<TMyStatement>(*this, FConn, sql, FUnicode);
  }

  int64_t ExecuteDirect(const std::string& sql) override {
    // Every result the server sends is stored and freed, so the connection is drained. The return
    // is the last result's: its affected rows, or -1 when it had records.
    if (mysql_real_query(FConn, sql.data(), static_cast<unsigned long>(sql.size()))) Fail(FConn);
    int64_t result = 0;
    for (;;) {
      MYSQL_RES* res = mysql_store_result(FConn);
      if (res) {
        mysql_free_result(res);
        result = -1;
      } else if (mysql_field_count(FConn) == 0) {
        result = static_cast<int64_t>(mysql_affected_rows(FConn));
      } else {
        Fail(FConn);
      }
      // 0 means another result follows, -1 means none is left, and above 0 is an error.
      int more = mysql_next_result(FConn);
      if (more > 0) Fail(FConn);
      if (more < 0) break;
    }
    return result;
  }

  std::string QuoteIdentifier(const std::string& name) const override {
    // Inner backticks are doubled: a`b becomes `a``b`.
    return "`" + ReplaceAll(name, "`", "``") + "`";
  }

  void ReadMetaData(const std::string& kind, const TStringList& r, TDacMemCursor& out) override;

  std::vector<std::string> PrimaryKeyColumns(const std::string& table) override {
    std::vector<std::string> parts = SplitDacQualifiedName(table, Dialect());
    // For "db.t" the parts are {db, t}; an unqualified name is looked up in the current database.
    std::string schema = parts.size() > 1 ? parts[parts.size() - 2] : CurrentSchema();
    std::vector<std::string> cols;
    Select("SELECT COLUMN_NAME FROM information_schema.KEY_COLUMN_USAGE WHERE CONSTRAINT_NAME = 'PRIMARY' "
           "AND TABLE_SCHEMA = :s AND TABLE_NAME = :t ORDER BY ORDINAL_POSITION",
           {schema, parts.back()}, [&](auto& row) { cols.push_back(row[0].AsText()); });
    return cols;
  }
  // ON DUPLICATE KEY UPDATE settles a row on whichever unique key it meets
  // first: only the one unique key of a table is a key it settles on alone,
  // when it is one column over the whole column (no prefix length).
  std::vector<std::string> UniqueKeyColumns(const std::string& table) override {
    std::vector<std::string> parts = SplitDacQualifiedName(table, Dialect());
    std::string schema = parts.size() > 1 ? parts[parts.size() - 2] : CurrentSchema();
    std::vector<std::string> cols;
    int keys = 0;
    // One row per unique index, the primary key included. The second value is 1 only for an index
    // of one column with no prefix length, and MIN(COLUMN_NAME) is then that column. Two unique
    // indexes give keys = 2 and an empty answer, even if one of them has a single column.
    Select("SELECT MIN(COLUMN_NAME), COUNT(*) = 1 AND MAX(SUB_PART) IS NULL FROM information_schema.STATISTICS "
           "WHERE NON_UNIQUE = 0 AND TABLE_SCHEMA = :s AND TABLE_NAME = :t GROUP BY INDEX_NAME",
           {schema, parts.back()}, [&](auto& row) {
             ++keys;
             if (row[1].AsInt64() != 0) cols.push_back(row[0].AsText());
           });
    if (keys != 1) cols.clear();
    return cols;
  }
  // NOT NULL columns without a default, not numbered (AUTO_INCREMENT) or
  // computed by the server.
  std::vector<std::string> RequiredColumns(const std::string& table) override {
    std::vector<std::string> parts = SplitDacQualifiedName(table, Dialect());
    std::string schema = parts.size() > 1 ? parts[parts.size() - 2] : CurrentSchema();
    std::vector<std::string> cols;
    // The parameters take {schema, table} in order: :s first, then :t.
    Select("SELECT COLUMN_NAME FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = :s AND TABLE_NAME = :t AND "
           "IS_NULLABLE = 'NO' AND COLUMN_DEFAULT IS NULL AND EXTRA NOT LIKE '%auto_increment%' AND EXTRA NOT LIKE "
           "'%GENERATED%' ORDER BY ORDINAL_POSITION",
           {schema, parts.back()}, [&](auto& row) { cols.push_back(row[0].AsText()); });
    return cols;
  }

private:
  // A catalog query with text parameters; each record to onRow.
  template <typename F>
  void Select(const std::string& sql, const std::vector<std::string>& args, F&& onRow) {
    // args are matched by position to the distinct names in order of first appearance. ":s ... :t
    // ... :t" takes {schema, table}, and a repeated name uses one argument.
    TDacParsedSql parsed = ParseDacSql(sql, Dialect());
    TDacParams params;
    params.Rebuild(parsed.Names);
    for (int i = 0; i < params.Count(); ++i) params[i].SetAsString(args.at(static_cast<size_t>(i)));
    auto st = Prepare(parsed);
    // This provider's Open ignores the 100 and reads the whole result. It returns null for a
    // statement without records, which the loop checks.
    auto cursor = st->Open(params, 100);
    std::vector<TDacValue> row;
    while (cursor && cursor->Fetch(row)) onRow(row);
  }

  MYSQL* FConn = nullptr;
  bool FUnicode;
  // What a cancel request needs for a connection of its own.
  std::string FHost, FUser, FPassword;
  unsigned FPort;
  unsigned long FThreadId = 0;
};

TMyStatement::TMyStatement(TMySession& s, MYSQL* m, const TDacParsedSql& sql, bool unicode)
    : FSession(s), FRefs(sql.Refs), FUnicode(unicode) {
  FSt = mysql_stmt_init(m);
  if (!FSt) Fail(m);
  // Placeholders become plain "?" in text order; FRefs records which parameter each one is.
  std::string text = sql.Render(TDacParsedSql::TStyle::Question);
  if (mysql_stmt_prepare(FSt, text.data(), static_cast<unsigned long>(text.size()))) {
    EDacError e = StmtError(FSt);
    // The error is taken from the handle first, then the handle is closed, because a throwing
    // constructor gets no destructor call.
    mysql_stmt_close(FSt);
    throw e;
  }
  my_bool update = 1;
  // Makes store_result fill each column's max_length, which ReadResult sizes its buffers by.
  mysql_stmt_attr_set(FSt, STMT_ATTR_UPDATE_MAX_LENGTH, &update);
  size_t n = FRefs.size();
  FBinds.resize(n);
  FTimes.resize(n);
  FInts.resize(n);
  FFloats.resize(n);
  FBools.resize(n);
  FLengths.resize(n);
}

void TMyStatement::Bind(const TDacParams& params, int k) {
  size_t n = FRefs.size();
  // k picks each parameter's item for this run. Every binding is reset to zero so no field set for
  // an earlier kind stays behind.
  for (size_t j = 0; j < n; ++j) {
    const TDacParam& p = params[FRefs[j]];
    const TDacValue& v = p.Item(k);
    MYSQL_BIND& b = FBinds[j];
    b = MYSQL_BIND();
    switch (v.Kind()) {
      case TDacValue::TKind::Null: b.buffer_type = MYSQL_TYPE_NULL; break;
      case TDacValue::TKind::Boolean:
        FBools[j] = v.IntegerValue() ? 1 : 0;
        b.buffer_type = MYSQL_TYPE_TINY;
        b.buffer = &FBools[j];
        break;
      case TDacValue::TKind::Integer:
        FInts[j] = v.IntegerValue();
        b.buffer_type = MYSQL_TYPE_LONGLONG;
        b.buffer = &FInts[j];
        break;
      case TDacValue::TKind::Float:
        FFloats[j] = v.FloatValue();
        b.buffer_type = MYSQL_TYPE_DOUBLE;
        b.buffer = &FFloats[j];
        break;
      case TDacValue::TKind::Text:
      case TDacValue::TKind::Bytes:
        b.buffer_type = v.Kind() == TDacValue::TKind::Bytes ? MYSQL_TYPE_BLOB : MYSQL_TYPE_STRING;
        // Points into the value's own string without copying, so the parameters must stay
        // unchanged until the execute that follows.
        b.buffer = const_cast<char*>(v.TextValue().data());
        b.buffer_length = static_cast<unsigned long>(v.TextValue().size());
        FLengths[j] = b.buffer_length;
        b.length = &FLengths[j];
        break;
      case TDacValue::TKind::DateTime: {
        int y, m, d, h, mi, s, ms;
        DecodeDateTime(v.FloatValue(), y, m, d, h, mi, s, ms);
        MYSQL_TIME& t = FTimes[j];
        t = MYSQL_TIME();
        // The parameter's declared type decides which parts are sent: ftDate sends only the date,
        // ftTime only the clock, and any other type both.
        if (p.DataType() != ftTime) {
          t.year = static_cast<unsigned>(y);
          t.month = static_cast<unsigned>(m);
          t.day = static_cast<unsigned>(d);
        }
        if (p.DataType() != ftDate) {
          t.hour = static_cast<unsigned>(h);
          t.minute = static_cast<unsigned>(mi);
          t.second = static_cast<unsigned>(s);
          // Milliseconds become microseconds: 250 gives 250000.
          t.second_part = static_cast<unsigned long>(ms) * 1000;
        }
        t.time_type = p.DataType() == ftDate   ? MYSQL_TIMESTAMP_DATE
                      : p.DataType() == ftTime ? MYSQL_TIMESTAMP_TIME
                                               : MYSQL_TIMESTAMP_DATETIME;
        b.buffer_type = p.DataType() == ftDate   ? MYSQL_TYPE_DATE
                        : p.DataType() == ftTime ? MYSQL_TYPE_TIME
                                                 : MYSQL_TYPE_DATETIME;
        b.buffer = &t;
        break;
      }
    }
  }
  // A statement with no placeholders binds nothing.
  if (n && mysql_stmt_bind_param(FSt, FBinds.data())) FailStmt(FSt);
}

int64_t TMyStatement::Run() {
  if (mysql_stmt_execute(FSt)) FailStmt(FSt);
  int64_t rows = 0;
  // A statement that returns records reports -1 affected rows, so 0 is returned for it instead.
  if (mysql_stmt_field_count(FSt) > 0) {
    // The records are dropped, but an error the server sent among them is
    // the statement's.
    if (mysql_stmt_store_result(FSt)) FailStmtResult(FSt);
  } else {
    rows = static_cast<int64_t>(mysql_stmt_affected_rows(FSt));
  }
  // Frees any stored records, so the statement can run again.
  mysql_stmt_free_result(FSt);
  return rows;
}

int64_t TMyStatement::Execute(const TDacParams& params, int iters, int offset) {
  // RunRowsAsUnit hands in each row index k, and each call rebinds and reruns the one prepared
  // statement.
  return RunRowsAsUnit(FSession, iters, offset, [&](int k) {
    Bind(params, k);
    return Run();
  });
}

// Only parameter row 0 is used, and the fetch size is ignored because the result is read whole.
std::unique_ptr<TDacCursor> TMyStatement::Open(const TDacParams& params, int) {
  Bind(params, 0);
  if (mysql_stmt_execute(FSt)) FailStmt(FSt);
  MYSQL_RES* meta = mysql_stmt_result_metadata(FSt);
  // No metadata means the statement returns no records, so its affected rows are kept and no
  // cursor is returned.
  if (!meta) {
    FAffectedRows = static_cast<int64_t>(mysql_stmt_affected_rows(FSt));
    return nullptr;
  }
  // Frees the first metadata even when a later step throws.
  std::unique_ptr<MYSQL_RES, decltype(&mysql_free_result)> guard(meta, &mysql_free_result);
  if (mysql_stmt_store_result(FSt)) FailStmtResult(FSt);
  // store_result updated the columns' longest lengths; read the metadata again.
  MYSQL_RES* sized = mysql_stmt_result_metadata(FSt);
  std::unique_ptr<MYSQL_RES, decltype(&mysql_free_result)> sizedGuard(sized, &mysql_free_result);
  std::unique_ptr<TDacCursor> cursor = ReadResult(FSt, sized ? sized : meta, FUnicode);
  // Frees the stored rows once they are copied, so the connection is free for the next statement.
  mysql_stmt_free_result(FSt);
  return cursor;
}

void TMySession::ReadMetaData(const std::string& kind, const TStringList& r, TDacMemCursor& out) {
  // A restriction missing from r is "", and an empty one filters nothing (":t = '' OR ..."). An
  // empty schema falls back to DATABASE().
  std::vector<std::string> args = {r.Values("TABLE_SCHEMA"), r.Values("TABLE_NAME"), r.Values("INDEX_NAME")};
  const char* where =
      " WHERE TABLE_SCHEMA = COALESCE(NULLIF(:s, ''), DATABASE()) AND (:t = '' OR TABLE_NAME = :t)";
  std::string sql;
  if (kind == kDacMetaTables) {
    sql = std::string("SELECT TABLE_CATALOG, TABLE_SCHEMA, TABLE_NAME, "
                      "CASE WHEN TABLE_TYPE = 'VIEW' THEN 'VIEW' ELSE 'TABLE' END FROM information_schema.TABLES") +
          where + " ORDER BY TABLE_NAME";
  } else if (kind == kDacMetaColumns) {
    sql = std::string("SELECT TABLE_CATALOG, TABLE_SCHEMA, TABLE_NAME, COLUMN_NAME, ORDINAL_POSITION, DATA_TYPE, "
                      "CHARACTER_MAXIMUM_LENGTH, NUMERIC_PRECISION, NUMERIC_SCALE, "
                      "CASE WHEN IS_NULLABLE = 'YES' THEN 1 ELSE 0 END, COLUMN_DEFAULT "
                      "FROM information_schema.COLUMNS") +
          where + " ORDER BY TABLE_NAME, ORDINAL_POSITION";
  } else if (kind == kDacMetaIndexes) {
    sql = std::string("SELECT TABLE_CATALOG, TABLE_SCHEMA, TABLE_NAME, TABLE_CATALOG, INDEX_SCHEMA, INDEX_NAME, "
                      "MIN(CASE WHEN NON_UNIQUE = 0 THEN 1 ELSE 0 END) FROM information_schema.STATISTICS") +
          where + " AND (:i = '' OR INDEX_NAME = :i) GROUP BY TABLE_CATALOG, TABLE_SCHEMA, TABLE_NAME, "
                  "INDEX_SCHEMA, INDEX_NAME ORDER BY TABLE_NAME, INDEX_NAME";
  } else {
    sql = std::string("SELECT TABLE_CATALOG, TABLE_SCHEMA, TABLE_NAME, TABLE_CATALOG, INDEX_SCHEMA, INDEX_NAME, "
                      "COLUMN_NAME, SEQ_IN_INDEX, CASE WHEN COLLATION = 'D' THEN 'DESC' ELSE 'ASC' END "
                      "FROM information_schema.STATISTICS") +
          where + " AND (:i = '' OR INDEX_NAME = :i) ORDER BY TABLE_NAME, INDEX_NAME, SEQ_IN_INDEX";
  }
  // Only the index queries use :i, so the others take just s and t, matching their distinct names.
  std::vector<std::string> used(args.begin(), args.begin() + (kind == kDacMetaIndexes || kind == kDacMetaIndexColumns ? 3 : 2));
  std::string type = r.Values("TABLE_TYPE");
  const auto& defs = out.FieldDefs();
  Select(sql, used, [&](const std::vector<TDacValue>& row) {
    // The table type is filtered here, not in SQL: row[3] is always "VIEW" or "TABLE".
    if (kind == kDacMetaTables && !type.empty() && !SameText(type, row[3].AsText())) return;
    auto& v = out.AddRow();
    for (size_t i = 0; i < defs.size() && i < row.size(); ++i) {
      if (row[i].IsNull()) continue;
      // Integer fields of out get integers; every other field gets the value's text.
      if (defs[i].DataType == ftInteger) v[i].SetInteger(row[i].AsInt64());
      else v[i].SetText(row[i].AsText());
    }
  });
}

}  // namespace

std::unique_ptr<TDacSession> TMySQLUniProvider::Connect(const TDacConnection& connection) const {
  // Each call opens a new connection.
  return std::make_unique<TMySession>(connection);
}
