/*
 * Provides the base behaviour that provider sessions inherit: failing defaults for deferred
 * execution, the metadata kinds and their column layouts, an in-memory cursor, double-quote
 * identifier quoting, empty key lookups and units of work. Units of work nest through the
 * session's FAtomicDepth. Only the outermost TDacAtomicScope opens and ends a transaction or
 * savepoint. BulkLoad runs inside one such scope, so its array chunks apply together or not at
 * all.
 */
#include "dac/DacSession.h"

#include "dac/DacDataSet.h"
#include "dac/DacError.h"

// Only statements that stage rows start or wait for an execution.
void TDacStatement::StartStaged() { throw EDacError("No rows are staged for execution."); }
int64_t TDacStatement::WaitExecute() { throw EDacError("No execution was started."); }

const char* const kDacMetaTables = "Tables";
const char* const kDacMetaColumns = "Columns";
const char* const kDacMetaIndexes = "Indexes";
const char* const kDacMetaIndexColumns = "IndexColumns";
const char* const kDacMySqlStrictSession =
    "SET SESSION sql_mode = CONCAT_WS(',', NULLIF(@@SESSION.sql_mode, ''), 'STRICT_ALL_TABLES')";

// The swap hands over the stored values without copying them; row's previous contents end up in
// the popped element and are discarded.
bool TDacMemCursor::Fetch(std::vector<TDacValue>& row) {
  if (FRows.empty()) return false;
  row.swap(FRows.front());
  FRows.pop_front();
  return true;
}

std::vector<TDacValue>& TDacMemCursor::AddRow() {
  // The new record holds one default value per field definition.
  FRows.emplace_back(FDefs.size());
  return FRows.back();
}

// Every kind begins with the three table-naming columns. kind is compared by content against the
// constants, so "tables" in a different case throws.
std::vector<TDacFieldDef> DacMetaDataFields(const std::string& kind) {
  auto text = [](const char* n) { return TDacFieldDef{n, ftString, 128, 0, false}; };
  auto number = [](const char* n) { return TDacFieldDef{n, ftInteger, 0, 0, false}; };
  std::vector<TDacFieldDef> f = {text("TABLE_CATALOG"), text("TABLE_SCHEMA"), text("TABLE_NAME")};
  if (kind == kDacMetaTables) {
    f.push_back(text("TABLE_TYPE"));
  } else if (kind == kDacMetaColumns) {
    f.insert(f.end(), {text("COLUMN_NAME"), number("COLUMN_POSITION"), text("DATA_TYPE"), number("DATA_LENGTH"),
                       number("DATA_PRECISION"), number("DATA_SCALE"), number("NULLABLE"),
                       TDacFieldDef{"DEFAULT_VALUE", ftMemo, 0, 0, false}});
  } else if (kind == kDacMetaIndexes) {
    f.insert(f.end(), {text("INDEX_CATALOG"), text("INDEX_SCHEMA"), text("INDEX_NAME"), number("UNIQUE")});
  } else if (kind == kDacMetaIndexColumns) {
    f.insert(f.end(), {text("INDEX_CATALOG"), text("INDEX_SCHEMA"), text("INDEX_NAME"), text("COLUMN_NAME"),
                       number("COLUMN_POSITION"), text("SORT_ORDER")});
  } else {
    throw EDacError(Format("Unknown metadata kind \"%s\"", kind));
  }
  return f;
}

std::string TDacSession::QuoteIdentifier(const std::string& name) const {
  // For example, a"b becomes "a""b".
  return "\"" + ReplaceAll(name, "\"", "\"\"") + "\"";
}

std::vector<std::string> TDacSession::PrimaryKeyColumns(const std::string&) { return {}; }

std::vector<std::string> TDacSession::UniqueKeyColumns(const std::string&) { return {}; }

std::vector<std::string> TDacSession::RequiredColumns(const std::string&) { return {}; }

void TDacSession::BeginAtomic(bool& ownTransaction) {
  // An open transaction, even one begun by SQL text, turns the unit into a savepoint inside it.
  ownTransaction = !InTransaction();
  if (ownTransaction)
    StartTransaction();
  else
    ExecuteDirect("SAVEPOINT dac_unit_of_work");
}

void TDacSession::EndAtomic(bool ownTransaction, bool commit) {
  if (ownTransaction) {
    commit ? Commit() : Rollback();
    return;
  }
  // A rollback to the savepoint undoes only the unit's work and keeps the caller's transaction
  // open; the savepoint is released in both outcomes.
  if (!commit) ExecuteDirect("ROLLBACK TO SAVEPOINT dac_unit_of_work");
  ExecuteDirect("RELEASE SAVEPOINT dac_unit_of_work");
}

TDacAtomicScope::TDacAtomicScope(TDacSession& session)
    : FSession(session), FOuter(session.FAtomicDepth == 0) {
  // FOuter was read before the increment, so only the first scope on the session begins anything;
  // nested scopes only count.
  if (FOuter) FSession.BeginAtomic(FOwn);
  ++FSession.FAtomicDepth;
}

TDacAtomicScope::~TDacAtomicScope() {
  --FSession.FAtomicDepth;
  // Nested scopes and committed scopes end nothing. A failing rollback is swallowed so the
  // destructor never throws during unwinding.
  if (!FOuter || FDone) return;
  try {
    FSession.EndAtomic(FOwn, false);
  } catch (...) {
  }
}

void TDacAtomicScope::Commit() {
  // A commit that fails leaves the work open: the destructor rolls it back.
  if (FOuter) FSession.EndAtomic(FOwn, true);
  // This is reached only when EndAtomic returned; if it threw, FDone stays false.
  FDone = true;
}

int64_t TDacSession::BulkLoad(const std::string& table, TDacDataSet& data) {
  const int n = data.FieldCount();
  if (n == 0) throw EDacError("The data to load has no fields");
  TDacParsedSql sql;
  std::string head = "INSERT INTO " + table + " (";
  // Column names are quoted here, while the table name is used as given.
  for (int i = 0; i < n; ++i) head += (i ? ", " : "") + QuoteIdentifier(data.Fields(i).FieldName());
  sql.Parts.push_back(head + ") VALUES (");
  for (int i = 0; i < n; ++i) {
    // Each field gets its own parameter p0, p1 ..., referenced once and in order. Parts ends with
    // one more element than Refs, so fields A and B render as INSERT INTO t ("A", "B") VALUES (?,
    // ?).
    sql.Names.push_back("p" + std::to_string(i));
    sql.Refs.push_back(i);
    sql.Parts.push_back(i + 1 < n ? ", " : ")");
  }
  TDacParams params;
  params.Rebuild(sql.Names);
  for (int i = 0; i < n; ++i) {
    params[i].SetDataType(data.Fields(i).DataType());
    params[i].SetParamType(ptInput);
  }
  constexpr int kChunk = 1000;
  // The arrays are sized once; a final short chunk uses only the first rows entries.
  params.SetArraySize(kChunk);
  auto statement = Prepare(sql);
  int64_t total = 0;
  TDacAtomicScope work(*this);
  data.First();
  while (!data.Eof()) {
    int rows = 0;
    // Each pass fills up to 1000 array rows. For example, 2500 records run as chunks of 1000, 1000
    // and 500.
    for (; rows < kChunk && !data.Eof(); ++rows, data.Next())
      for (int i = 0; i < n; ++i) params[i].Item(rows) = data.Fields(i).Value();
    // An error here leaves before Commit, so the scope's destructor rolls back every chunk already
    // sent.
    statement->Execute(params, rows, 0);
    total += rows;
  }
  work.Commit();
  return total;
}
