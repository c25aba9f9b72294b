/*
 * Runs a text of several statements on a connection, one after another. The text is split into
 * statements once per dialect and cached, and SetSQL collects the plain statements' parameter
 * names into Params. Execute walks the cached list in order. Statements that give records open in
 * the attached data set, statements without parameters run directly, and the rest are prepared and
 * bound by name from Params. A failure goes through OnError, whose action decides whether to
 * raise, stop or go on.
 */
#include "dac/DacScript.h"

#include <cctype>

#include "app/SysUtils.h"
#include "dac/DacQuery.h"
#include "dac/DacSession.h"

TDacScript::TDacScript() = default;

TDacScript::TDacScript(TDacConnection* connection) { SetConnection(connection); }

namespace {
// A connection that is absent or not connected yields the default dialect, so SetSQL can split
// text before the connection opens.
TDacSqlDialect DialectOf(const TDacConnection* c) {
  return c && c->Connected() ? c->Session().Dialect() : TDacSqlDialect();
}

// Statements whose records a result data set can show.
bool GivesRecords(const std::string& text) {
  // Statements come trimmed from SplitDacScript, with their leading comments cut off, so the
  // keyword starts at position 0.
  std::string t = UpperCase(text.substr(0, 16));
  for (const char* w : {"SELECT", "WITH", "PRAGMA", "SHOW", "VALUES", "EXPLAIN", "DESCRIBE", "DESC"}) {
    size_t n = std::char_traits<char>::length(w);
    // A keyword matches only as a whole word: "SELECT 1" and "DESCRIBE t" pass, but "SELECTED"
    // fails because an alphanumeric character follows.
    if (t.compare(0, n, w) == 0 && (t.size() == n || !std::isalnum(static_cast<unsigned char>(t[n])))) return true;
  }
  return false;
}
}  // namespace

std::shared_ptr<const TDacScript::TStatements> TDacScript::Statements(const TDacSqlDialect& dialect) {
  // Both an empty cache and a changed dialect force a new split; the shared pointer keeps an old
  // list alive for a caller still iterating it.
  if (!FStatements || !(dialect == FSplitDialect)) {
    FStatements = std::make_shared<const TStatements>(SplitDacScript(FSQL, dialect));
    FSplitDialect = dialect;
  }
  return FStatements;
}

void TDacScript::SetSQL(std::string sql) {
  FSQL = std::move(sql);
  // Dropping the cache makes the split below read the new text even when the dialect is unchanged.
  FStatements.reset();
  TDacSqlDialect dialect = DialectOf(Connection());
  std::vector<std::string> names;
  for (const auto& st : *Statements(dialect)) {
    // Execute parses blocks with parameter detection off, so their ":name" text is never bound and
    // is left out of the list.
    if (st.Block) continue;
    for (const auto& n : ParseDacSql(st.Text, dialect).Names) {
      bool known = false;
      // Names are merged case-insensitively and the first spelling is kept: ":Id" then ":ID" gives
      // one parameter, "Id".
      for (const auto& x : names) known = known || SameText(x, n);
      if (!known) names.push_back(n);
    }
  }
  FParams.Rebuild(names);
}

void TDacScript::Execute() {
  TDacConnection* connection = Connection();
  if (!connection) throw EDacError("The script has no connection.");
  TDacSession& session = connection->Session();
  TDacConnection::TCall call(*connection);
  TDacSqlDialect dialect = session.Dialect();
  // Held here: a handler may give the script a new text while it runs.
  std::shared_ptr<const TStatements> statements = Statements(dialect);
  for (const auto& st : *statements) {
    try {
      TDacParsedSql parsed = ParseDacSql(st.Text, dialect, !st.Block);
      int64_t rows = 0;
      if (FDataSet && GivesRecords(st.Text)) {
        FDataSet->Close();
        FDataSet->SetConnection(connection);
        FDataSet->SetSQL(st.Text);
        for (int i = 0; i < FDataSet->Params().Count(); ++i) {
          TDacParam& target = FDataSet->Params()[i];
          // Only names the script knows are copied; the data set's other parameters keep whatever
          // its SetSQL gave them.
          if (const TDacParam* p = FParams.FindParam(target.Name())) target = *p;
        }
        FDataSet->Open();
        rows = -1;
      } else if (parsed.Names.empty()) {
        // With no names found, Parts holds exactly one element, the whole statement text.
        rows = session.ExecuteDirect(parsed.Parts[0]);
      } else {
        TDacParams params;
        params.Rebuild(parsed.Names);
        for (int i = 0; i < params.Count(); ++i)
          if (const TDacParam* p = FParams.FindParam(params[i].Name())) params[i] = *p;
        auto statement = session.Prepare(parsed);
        rows = statement->Execute(params, 1, 0);
      }
      if (AfterExecute) AfterExecute(*this, st.Text, rows);
    } catch (const EDacError& e) {
      TErrorAction action = eaFail;
      if (OnError) OnError(*this, e, st.Text, action);
      // eaFail rethrows the original exception and eaAbort returns quietly; eaContinue falls
      // through to the next statement, and the earlier statements stay executed.
      if (action == eaFail) throw;
      if (action == eaAbort) return;
    }
  }
}
