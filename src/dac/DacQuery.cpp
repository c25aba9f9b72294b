#include "dac/DacQuery.h"

#include "app/SysUtils.h"
#include "dac/DacError.h"
#include "dac/DacSession.h"

TDacQuery::TDacQuery() = default;

TDacQuery::TDacQuery(TDacConnection* connection) { SetConnection(connection); }

TDacQuery::~TDacQuery() {
  Close();
  FCursor.reset();
  FStatement.reset();
}

void TDacQuery::ConnectionClosing() {
  Close();
  FCursor.reset();
  FStatement.reset();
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
  FParsedDialect = c && c->Connected() ? c->Session().Dialect() : TDacSqlDialect();
  FParams.Rebuild(ParseDacSql(FSQL, FParsedDialect, FParamCheck).Names);
}

TDacParams& TDacQuery::Params() {
  TDacConnection* c = Connection();
  if (c && c->Connected() && !(c->Session().Dialect() == FParsedDialect)) Reparse();
  return FParams;
}

void TDacQuery::SetSQL(std::string sql) {
  Close();
  FStatement.reset();
  FPreparedByUser = false;
  FSQL = std::move(sql);
  Reparse();
}

void TDacQuery::SetParamCheck(bool v) {
  if (v == FParamCheck) return;
  Close();
  FStatement.reset();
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
  if (FStatement && FPreparedByUser) return;
  Close();
  FStatement = c.Session().Prepare(ParseForSession(c));
  FPreparedByUser = true;
}

void TDacQuery::UnPrepare() {
  Close();
  FStatement.reset();
  FPreparedByUser = false;
}

TDacStatement& TDacQuery::EnsureStatement() {
  if (!FStatement) {
    TDacConnection& c = CheckConnection();
    FStatement = c.Session().Prepare(ParseForSession(c));
    FPreparedByUser = false;
  }
  return *FStatement;
}

void TDacQuery::DropTemporaryStatement() {
  if (!FPreparedByUser) FStatement.reset();
}

void TDacQuery::Execute() { Execute(1, 0); }

void TDacQuery::Execute(int iters, int offset) {
  CheckConnection();
  Close();
  FRowsAffected = 0;
  if (iters <= 0) return;
  if (offset < 0) throw EDacError(Format("Array offset %d is negative", offset));
  TDacStatement& st = EnsureStatement();
  try {
    for (int i = 0; i < FParams.Count(); ++i) {
      const TDacParam& p = FParams[i];
      if (offset + iters > p.ArraySize())
        throw EDacError(Format("Parameter '%s' has %d array values; rows %d to %d were asked", p.Name(),
                               p.ArraySize(), offset, offset + iters - 1));
    }
    FRowsAffected = st.Execute(FParams, iters, offset);
  } catch (...) {
    DropTemporaryStatement();
    throw;
  }
  DropTemporaryStatement();
}

namespace {
std::string WithoutTrailingSemicolons(std::string s) {
  s = TrimRight(s);
  while (!s.empty() && s.back() == ';') s = TrimRight(s.substr(0, s.size() - 1));
  return s;
}
}  // namespace

void TDacQuery::InternalOpen() {
  TDacConnection& c = CheckConnection();
  FCountedRecords = -1;
  FRowsAffected = 0;
  try {
    TDacStatement& st = EnsureStatement();
    if (FQueryRecCount) {
      // Counted before the records are read, so that the connection is free.
      TDacSession& s = c.Session();
      TDacParsedSql count =
          ParseDacSql("SELECT COUNT(*) FROM (" + WithoutTrailingSemicolons(FSQL) + "\n) dac_count", s.Dialect(),
                      FParamCheck);
      auto st = s.Prepare(count);
      auto cursor = st->Open(FParams, 1);
      std::vector<TDacValue> row;
      if (cursor && cursor->Fetch(row) && !row.empty()) FCountedRecords = static_cast<int>(row[0].AsInt64());
    }
    FCursor = st.Open(FParams, FetchRows());
    if (!FCursor) {
      FRowsAffected = st.AffectedRows();
      throw EDacError("The statement returned no result set.");
    }
    SetFieldDefs(FCursor->FieldDefs());
  } catch (...) {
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

bool TDacQuery::FetchRow(std::vector<TDacValue>& row) { return FCursor && FCursor->Fetch(row); }

bool TDacQuery::FetchAllOnOpen() const {
  std::string fetchAll = Trim(FSpecificOptions.Values("FetchAll"));
  bool all = true;
  if (!fetchAll.empty()) TryStrToBool(fetchAll, all);
  return all && !UniDirectional();
}

int TDacQuery::RecordCount() const {
  if (Active() && FCountedRecords >= 0) return FCountedRecords;
  return TDacDataSet::RecordCount();
}
