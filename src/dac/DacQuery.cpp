/*
 * Runs one SQL text on a connection as a dataset. The text is parsed into the parameter list by
 * the connected session's dialect. It then becomes a statement that is either kept (Prepare) or
 * made for one execution or one open and dropped afterwards, as FPreparedByUser tells. Executions
 * run at once, or are staged, started and waited for later, with FStaged and FExecutePending
 * tracking that sequence. Opening runs an optional count query and then the main cursor, which
 * FetchRow reads; ApplyUpdates writes cached record changes as generated UPDATE, DELETE and INSERT
 * statements through temporary queries on the same connection.
 */
#include "dac/DacQuery.h"

#include <algorithm>
#include <optional>

#include "app/Log.h"
#include "app/SysUtils.h"
#include "dac/DacError.h"
#include "dac/DacSession.h"

TDacQuery::TDacQuery() = default;

TDacQuery::TDacQuery(TDacConnection* connection) { SetConnection(connection); }

// The cursor goes before the statement it reads from. DropStatement completes any pending
// execution before the statement is destroyed.
TDacQuery::~TDacQuery() {
  Close();
  FCursor.reset();
  DropStatement();
}

// Also forgets the user's Prepare, so the next execution prepares a new statement instead of
// reusing this one.
void TDacQuery::ConnectionClosing() {
  Close();
  FCursor.reset();
  DropStatement();
  FPreparedByUser = false;
}

TDacConnection& TDacQuery::CheckConnection() const {
  TDacConnection* c = Connection();
  if (!c) throw EDacError("The query has no connection.");
  if (!c->Connected()) throw EDacError("Connection is not connected.");
  return *c;
}

void TDacQuery::Reparse() {
  TDacConnection* c = Connection();
  // Without a connected session, the parameters follow a default-constructed dialect. Params
  // reparses once the session's dialect differs.
  FParsedDialect = c && c->Connected() ? c->Session().Dialect() : TDacSqlDialect();
  FParams.Rebuild(ParseDacSql(FSQL, FParsedDialect, FParamCheck).Names);
}

TDacParams& TDacQuery::Params() {
  TDacConnection* c = Connection();
  if (c && c->Connected() && !(c->Session().Dialect() == FParsedDialect)) Reparse();
  return FParams;
}

void TDacQuery::SetSQL(std::string sql) {
  // The old text's cursor and statement are released before the text changes, so none of them
  // outlives the text it was made for.
  Close();
  DropStatement();
  FPreparedByUser = false;
  FSQL = std::move(sql);
  Reparse();
}

void TDacQuery::SetParamCheck(bool v) {
  // An unchanged setting keeps the open records and the prepared statement.
  if (v == FParamCheck) return;
  Close();
  DropStatement();
  FPreparedByUser = false;
  FParamCheck = v;
  Reparse();
}

TDacParsedSql TDacQuery::ParseForSession(TDacConnection& c) {
  // The text may have been read before the connection was there, without
  // the server's quoting habits: the parameters follow this reading, values
  // staying with their names, so that the positions the statement binds by
  // are the list's.
  FParsedDialect = c.Session().Dialect();
  TDacParsedSql parsed = ParseDacSql(FSQL, FParsedDialect, FParamCheck);
  FParams.Rebuild(parsed.Names);
  return parsed;
}

void TDacQuery::Prepare() {
  TDacConnection& c = CheckConnection();
  // A statement from an earlier Prepare is reused as it is. Any other one is replaced by the
  // assignment below.
  if (FStatement && FPreparedByUser) return;
  Close();
  TDacConnection::TCall call(c);
  FStatement = c.Session().Prepare(ParseForSession(c));
  FPreparedByUser = true;
}

void TDacQuery::UnPrepare() {
  Close();
  DropStatement();
  FPreparedByUser = false;
}

TDacStatement& TDacQuery::EnsureStatement() {
  // A statement made here is marked temporary, so DropTemporaryStatement discards it once the
  // execution or open is over. One from Prepare is kept.
  if (!FStatement) {
    TDacConnection& c = CheckConnection();
    TDacConnection::TCall call(c);
    FStatement = c.Session().Prepare(ParseForSession(c));
    FPreparedByUser = false;
  }
  return *FStatement;
}

void TDacQuery::DropTemporaryStatement() {
  if (!FPreparedByUser) DropStatement();
}

// A pending execution completes before its statement goes; an error
// nobody will wait for any more is logged, not lost.
void TDacQuery::DropStatement() {
  // Staged rows belong to the statement that is going away.
  FStaged = false;
  if (FExecutePending) {
    try {
      WaitExecute();
    } catch (const std::exception& e) {
      TLog::GetGlobalLogger()->Error(std::string("An execution ended without its outcome being read: ") + e.what());
    }
  }
  FExecutePending = false;
  FStatement.reset();
}

void TDacQuery::Execute() { Execute(1, 0); }

void TDacQuery::CheckArrayRows(int iters, int offset) const {
  // Every parameter needs offset + iters values. For example, offset 2 with 3 iterations needs
  // arrays of at least 5, and the error names rows 2 to 4.
  for (int i = 0; i < FParams.Count(); ++i) {
    const TDacParam& p = FParams[i];
    if (offset + iters > p.ArraySize())
      throw EDacError(Format("Parameter '%s' has %d array values; rows %d to %d were asked", p.Name(), p.ArraySize(),
                             offset, offset + iters - 1));
  }
}

bool TDacQuery::StageExecute(int iters, int offset) {
  // Staging may prepare on the server, which waits for the table's locks.
  TDacConnection::TCall call(CheckConnection());
  FStaged = false;
  // Returns false without any check when there is a single row, no statement, or only a temporary
  // one; the caller then runs the rows with Execute.
  if (iters <= 1 || !FStatement || !FPreparedByUser) return false;
  if (offset < 0) throw EDacError(Format("Array offset %d is negative", offset));
  CheckArrayRows(iters, offset);
  FStaged = FStatement->StageExecute(FParams, iters, offset);
  return FStaged;
}

void TDacQuery::StartExecute() {
  TDacConnection::TCall call(CheckConnection());
  // An execution started earlier is completed first, so at most one is pending at a time. If its
  // wait throws, the staged rows stay unsent.
  WaitExecute();
  if (!FStaged) throw EDacError("No rows are staged for execution.");
  FStaged = false;
  Close();
  // RowsAffected stays 0 until WaitExecute reads the started execution's count.
  FRowsAffected = 0;
  FStatement->StartStaged();
  FExecutePending = true;
}

void TDacQuery::WaitExecute() {
  if (!FExecutePending) return;
  // The flag is cleared before the wait, so a wait that throws is not repeated by DropStatement or
  // by the next execution.
  FExecutePending = false;
  // A statement whose connection went away has completed already.
  std::optional<TDacConnection::TCall> call;
  if (Connection()) call.emplace(*Connection());
  FRowsAffected = FStatement->WaitExecute();
}

void TDacQuery::Execute(int iters, int offset) {
  // Like StartExecute, this completes a pending execution first. It also discards staged rows,
  // which a direct execution replaces.
  TDacConnection::TCall call(CheckConnection());
  WaitExecute();
  FStaged = false;
  Close();
  FRowsAffected = 0;
  // Zero or negative iterations run nothing and leave RowsAffected at 0.
  if (iters <= 0) return;
  if (offset < 0) throw EDacError(Format("Array offset %d is negative", offset));
  TDacStatement& st = EnsureStatement();
  // A temporary statement is dropped whether the execution succeeds or throws. A prepared one
  // stays for the next execution.
  try {
    CheckArrayRows(iters, offset);
    FRowsAffected = st.Execute(FParams, iters, offset);
  } catch (...) {
    DropTemporaryStatement();
    throw;
  }
  DropTemporaryStatement();
}

namespace {
// Trailing semicolons and blanks are removed so the text can stand inside the count query's
// parentheses: "SELECT a FROM t ;; " becomes "SELECT a FROM t".
std::string WithoutTrailingSemicolons(std::string s) {
  s = TrimRight(s);
  while (!s.empty() && s.back() == ';') s = TrimRight(s.substr(0, s.size() - 1));
  return s;
}
}  // namespace

void TDacQuery::InternalOpen() {
  TDacConnection& c = CheckConnection();
  TDacConnection::TCall call(c);
  WaitExecute();
  FCountedRecords = -1;
  FRowsAffected = 0;
  try {
    TDacStatement& st = EnsureStatement();
    // The count query wraps the whole text as a subquery, is parsed with the same ParamCheck, and
    // is opened with FParams.
    if (FQueryRecCount) {
      // Counted before the records are read, so that the connection is free.
      TDacSession& s = c.Session();
      TDacParsedSql count =
          ParseDacSql("SELECT COUNT(*) FROM (" + WithoutTrailingSemicolons(FSQL) + "\n) dac_count", s.Dialect(),
                      FParamCheck);
      auto st = s.Prepare(count);
      auto cursor = st->Open(FParams, 1);
      std::vector<TDacValue> row;
      // A cursor with no row, or an empty row, leaves the count at -1, so RecordCount falls back
      // to the dataset's own count.
      if (cursor && cursor->Fetch(row) && !row.empty()) FCountedRecords = static_cast<int>(row[0].AsInt64());
    }
    FCursor = st.Open(FParams, FetchRows());
    // A statement that yields no result set, such as an UPDATE, still records its affected rows
    // before Open fails.
    if (!FCursor) {
      FRowsAffected = st.AffectedRows();
      throw EDacError("The statement returned no result set.");
    }
    SetFieldDefs(FCursor->FieldDefs());
    // Key indexes are read again for each open, since the fields may differ. The table for cached
    // updates is taken from the text as the session's dialect tokenizes it.
    FKeyRead = false;
    FKeyIndexes.clear();
    FSelectedTable = DacSelectedTable(FSQL, c.Session().Dialect());
  } catch (...) {
    // On any failure the query is left without a cursor or count, and a temporary statement is
    // released.
    FCursor.reset();
    FCountedRecords = -1;
    DropTemporaryStatement();
    throw;
  }
}

void TDacQuery::InternalClose() {
  FCursor.reset();
  FCountedRecords = -1;
  DropTemporaryStatement();
}

bool TDacQuery::FetchRow(std::vector<TDacValue>& row) {
  if (!FCursor) return false;
  // The TCall is taken only while a connection is set. A query without one still reads from its
  // cursor.
  std::optional<TDacConnection::TCall> call;
  if (Connection()) call.emplace(*Connection());
  return FCursor->Fetch(row);
}

bool TDacQuery::FetchAllOnOpen() const {
  std::string fetchAll = Trim(FSpecificOptions.Values("FetchAll"));
  // An empty option means every record is read on Open. A uni-directional query never reads them
  // all at once.
  bool all = true;
  if (!fetchAll.empty()) TryStrToBool(fetchAll, all);
  return all && !UniDirectional();
}

int TDacQuery::RecordCount() const {
  // The count taken on Open, with the records inserted and deleted since.
  if (Active() && FCountedRecords >= 0) return FCountedRecords + RecordDelta();
  return TDacDataSet::RecordCount();
}

namespace {
bool IsOneOf(const std::string& upperWord, std::initializer_list<const char*> words) {
  return std::any_of(words.begin(), words.end(), [&](const char* w) { return upperWord == w; });
}
}  // namespace

std::string DacSelectedTable(std::string_view sql, const TDacSqlDialect& dialect) {
  // Only words at parenthesis depth 0 are judged, so clauses inside subqueries do not disqualify
  // the text. The first top-level FROM must be followed by a name, optional dotted parts and an
  // optional alias, then the end or one of the listed clauses.
  std::vector<TDacSqlToken> toks = TokenizeDacSql(sql, dialect);
  while (!toks.empty() && toks.back().Kind == TDacSqlToken::Semi) toks.pop_back();
  auto text = [&](size_t k) { return sql.substr(toks[k].B, toks[k].E - toks[k].B); };
  auto word = [&](size_t k) {
    return k < toks.size() && toks[k].Kind == TDacSqlToken::Word ? UpperCase(std::string(text(k))) : std::string();
  };
  auto isName = [&](size_t k) {
    if (k >= toks.size()) return false;
    if (toks[k].Kind == TDacSqlToken::Word) return true;
    // Quoted names are tokens of kind Other whose first character opens a quote.
    char c = text(k).front();
    return toks[k].Kind == TDacSqlToken::Other && (c == '"' || c == '`' || c == '[');
  };
  if (word(0) != "SELECT" || word(1) == "DISTINCT") return {};
  int depth = 0;
  size_t from = 0;
  for (size_t k = 0; k < toks.size(); ++k) {
    if (toks[k].Kind != TDacSqlToken::Word) {
      std::string_view t = text(k);
      // A semicolon or slash left after trimming the trailing ones means the text holds several
      // statements.
      if (toks[k].Kind == TDacSqlToken::Semi || toks[k].Kind == TDacSqlToken::Slash) return {};  // a script
      if (t == "(") ++depth;
      if (t == ")") --depth;
      continue;
    }
    if (depth != 0) continue;
    std::string w = word(k);
    if (IsOneOf(w, {"UNION", "INTERSECT", "EXCEPT", "MINUS", "GROUP", "HAVING", "JOIN", "WINDOW", "INTO"})) return {};
    // 0 can mean "not found" because token 0 is always the SELECT word here.
    if (w == "FROM" && from == 0) from = k;
  }
  if (from == 0 || !isName(from + 1)) return {};
  size_t last = from + 1;
  while (last + 2 < toks.size() && text(last + 1) == "." && isName(last + 2)) last += 2;
  // The table keeps the text as written from its first to its last token, quotes included.
  std::string table(sql.substr(toks[from + 1].B, toks[last].E - toks[from + 1].B));
  size_t k = last + 1;
  auto isClause = [&](size_t at) { return IsOneOf(word(at), {"WHERE", "ORDER", "LIMIT", "OFFSET", "FETCH", "FOR"}); };
  if (word(k) == "AS") {
    if (!isName(k + 1)) return {};
    k += 2;
  } else if (k < toks.size() && isName(k) && !isClause(k)) {
    ++k;
  }
  // "SELECT * FROM t1, t2" ends here empty: the comma after t1 is neither a name, a clause nor the
  // end.
  if (k == toks.size() || isClause(k)) return table;
  return {};
}

void TDacQuery::SetUpdatingTable(std::string v) {
  FUpdatingTable = std::move(v);
  // The key is resolved again on its next use.
  FKeyRead = false;
}

void TDacQuery::SetKeyFields(std::string v) {
  FKeyFields = std::move(v);
  FKeyRead = false;
}

std::string TDacQuery::ResolvedUpdatingTable() const {
  return Trim(FUpdatingTable).empty() ? FSelectedTable : Trim(FUpdatingTable);
}

bool TDacQuery::CanModify() const {
  return Active() && CachedUpdates() && !UniDirectional() && !ResolvedUpdatingTable().empty();
}

void TDacQuery::CheckModify() const {
  if (!Active()) throw EDacError("Cannot perform this operation on a closed dataset");
  if (!CachedUpdates() || UniDirectional())
    throw EDacError("The records of this query cannot be changed: cached updates are off.");
  if (ResolvedUpdatingTable().empty())
    throw EDacError("The records of this query cannot be changed: it does not read a single table.");
}

const std::vector<int>& TDacQuery::KeyIndexes() {
  std::string table = ResolvedUpdatingTable();
  // Explicit key names, split at ";" with blank parts skipped, take precedence over the table's
  // primary key.
  if (!FKeyRead) {
    std::vector<std::string> names;
    if (!Trim(FKeyFields).empty()) {
      for (const std::string& n : SplitString(FKeyFields, ";"))
        if (!Trim(n).empty()) names.push_back(Trim(n));
    } else {
      names = CheckConnection().Session().PrimaryKeyColumns(table);
    }
    std::vector<int> indexes;
    for (const std::string& n : names) {
      TDacField* f = FindField(n);
      // A key column missing from the select list cannot be matched, so the error is raised here
      // rather than when the changes are written.
      if (!f)
        throw EDacError(Format("The key field %s of table %s is not among the query's fields, so its records "
                               "cannot be updated or deleted here.",
                               n, table));
      indexes.push_back(f->Index());
    }
    FKeyIndexes = std::move(indexes);
    FKeyRead = true;
  }
  // The empty result is cached too, so a table without a key raises this on every call until the
  // table or the key fields change.
  if (FKeyIndexes.empty())
    throw EDacError(Format("Table %s has no primary key, so its records cannot be updated or deleted here.", table));
  return FKeyIndexes;
}

void TDacQuery::Append() {
  CheckModify();
  TDacDataSet::Append();
}

void TDacQuery::Edit() {
  CheckModify();
  // A record not yet written is inserted whole, found by no key.
  if (RecNo() == 0 || RecordUpdateMark(RecNo() - 1) != 'I') KeyIndexes();
  TDacDataSet::Edit();
}

void TDacQuery::Delete() {
  CheckModify();
  KeyIndexes();
  TDacDataSet::Delete();
}

void TDacQuery::ApplyUpdates() {
  if (!Active()) return;
  // A record still being edited is posted first, so its change is part of what is written.
  if (State() != TDataSetState::dsBrowse) Post();
  if (!UpdatesPending()) return;
  CheckModify();
  TDacConnection& c = CheckConnection();
  TDacSession& session = c.Session();
  const std::string table = ResolvedUpdatingTable();
  const std::vector<TCachedUpdate>& updates = CachedUpdateList();
  const std::vector<const std::vector<TDacValue>*> rows = CachedUpdateRows();
  // The key is resolved only when an update or delete is cached, so inserts alone work on a table
  // without a key.
  const bool needKey = std::any_of(updates.begin(), updates.end(), [](const TCachedUpdate& u) {
    return u.Kind == TCachedUpdate::ukModify || u.Kind == TCachedUpdate::ukDelete;
  });
  const std::vector<int> keys = needKey ? KeyIndexes() : std::vector<int>();

  // Every value travels as a bound parameter; only names are written into the text.
  struct TBinding {
    int Field;
    const TDacValue* Value;
  };
  // Each statement runs in its own temporary query on the same connection. Placeholders are
  // numbered :p0, :p1 and so on in the order values were added, which is their order in the text.
  // Parameter i therefore binds values[i], with its field's data type.
  auto run = [&](const std::string& sql, const std::vector<TBinding>& values) {
    TDacQuery q(&c);
    q.SetSQL(sql);
    for (size_t i = 0; i < values.size(); ++i) {
      TDacParam& p = q.Params()[static_cast<int>(i)];
      p.SetDataType(Fields(values[i].Field).DataType());
      p.Value() = *values[i].Value;
    }
    q.Execute();
    return q.RowsAffected();
  };
  auto keyCondition = [&](const std::vector<TDacValue>& old, std::vector<TBinding>& values) {
    std::string where;
    for (int k : keys) {
      where += where.empty() ? " WHERE " : " AND ";
      where += session.QuoteIdentifier(Fields(k).FieldName());
      // A null old key value is matched with IS NULL, since = NULL would match no row.
      if (old[static_cast<size_t>(k)].IsNull()) {
        where += " IS NULL";
      } else {
        where += " = :p" + IntToStr(static_cast<int>(values.size()));
        values.push_back({k, &old[static_cast<size_t>(k)]});
      }
    }
    return where;
  };
  auto checkOne = [&](int64_t n, const char* what) {
    // Anything but exactly one matching row throws. CommitCachedUpdates is then not reached, so
    // the cached changes stay pending.
    if (n != 1)
      throw EDacError(Format("%s failed: %d records of table %s match the record's key instead of one; "
                             "nothing was written.",
                             std::string(what), static_cast<int>(n), table));
  };

  TDacAtomicScope work(session);
  for (size_t i = 0; i < updates.size(); ++i) {
    const TCachedUpdate& u = updates[i];
    std::vector<TBinding> values;
    if (u.Kind == TCachedUpdate::ukModify) {
      const std::vector<TDacValue>& now = *rows[i];
      std::string set;
      for (int f = 0; f < FieldCount(); ++f) {
        // Only changed fields go into SET. With fields id, a and b, only b changed and id as the
        // key, the text is UPDATE t SET b = :p0 WHERE id = :p1.
        if (now[static_cast<size_t>(f)] == u.Old[static_cast<size_t>(f)]) continue;
        set += (set.empty() ? "" : ", ") + session.QuoteIdentifier(Fields(f).FieldName()) + " = :p" +
               IntToStr(static_cast<int>(values.size()));
        values.push_back({f, &now[static_cast<size_t>(f)]});
      }
      // A record whose values are all unchanged writes nothing.
      if (set.empty()) continue;
      std::string sql = "UPDATE " + table + " SET " + set;
      sql += keyCondition(u.Old, values);
      checkOne(run(sql, values), "Update");
    } else if (u.Kind == TCachedUpdate::ukDelete) {
      std::string sql = "DELETE FROM " + table;
      sql += keyCondition(u.Old, values);
      checkOne(run(sql, values), "Delete");
    } else if (u.Kind == TCachedUpdate::ukInsert) {
      const std::vector<TDacValue>& now = *rows[i];
      // Columns left empty are left to the table's defaults (keys it numbers itself).
      bool any = std::any_of(now.begin(), now.end(), [](const TDacValue& v) { return !v.IsNull(); });
      std::string cols, params;
      for (int f = 0; f < FieldCount(); ++f) {
        // When every value is null, all columns are listed with their nulls rather than leaving
        // the column list empty.
        if (any && now[static_cast<size_t>(f)].IsNull()) continue;
        cols += (cols.empty() ? "" : ", ") + session.QuoteIdentifier(Fields(f).FieldName());
        params += (params.empty() ? ":p" : ", :p") + IntToStr(static_cast<int>(values.size()));
        values.push_back({f, &now[static_cast<size_t>(f)]});
      }
      // An insert's affected-row count is not checked.
      run("INSERT INTO " + table + " (" + cols + ") VALUES (" + params + ")", values);
    }
  }
  // The cached changes are marked written only after the transaction commits.
  work.Commit();
  CommitCachedUpdates();
}
