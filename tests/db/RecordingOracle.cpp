/*
 * Provides a recording Oracle provider for tests. On its first call, RecordedOracle() registers a
 * provider named "Oracle" whose sessions all share one static book. Sessions log transaction steps
 * and direct SQL to the book's Log, and prepare statements whose SQL is rebuilt with :name
 * placeholders. Statements log each execution with one line per array row, and answer queries from
 * the book's Results by matching the start of the SQL. ConnectRecordingOracle returns a connection
 * already connected through this provider.
 */
#include "db/RecordingOracle.h"

#include "app/SysUtils.h"
#include "dac/DacError.h"
#include "dac/DacProvider.h"
#include "dac/DacSession.h"

namespace {
// Each value is prefixed with a kind letter; Null has no letter. Text and bytes use TextValue, the
// other kinds AsText. Any kind not listed gives "?".
std::string ValueText(const TDacValue& v) {
  switch (v.Kind()) {
    case TDacValue::TKind::Null: return "NULL";
    case TDacValue::TKind::Boolean: return "B" + v.AsText();
    case TDacValue::TKind::Integer: return "I" + v.AsText();
    case TDacValue::TKind::Float: return "F" + v.AsText();
    case TDacValue::TKind::Text: return "T" + v.TextValue();
    case TDacValue::TKind::Bytes: return "Y" + v.TextValue();
    case TDacValue::TKind::DateTime: return "D" + v.AsText();
  }
  return "?";
}

class TRecStatement : public TDacStatement {
public:
  TRecStatement(TRecordedOracle& book, std::string sql) : FBook(book), FSql(std::move(sql)) {}

  // Logs one line per row from offset to offset+iters-1. A parameter whose ArraySize is not above
  // k gives its item 0, so with iters 3 a single value repeats on all three lines. Every row is
  // logged before the error is thrown, and FAffectedRows is set only on success.
  int64_t Execute(const TDacParams& params, int iters, int offset) override {
    FBook.Log.push_back("EXEC " + IntToStr(iters) + " " + FSql);
    bool failed = false;
    for (int k = offset; k < offset + iters; ++k) {
      std::string line;
      for (int i = 0; i < params.Count(); ++i) {
        std::string v = ValueText(params[i].Item(params[i].ArraySize() > k ? k : 0));
        if (!FBook.FailOn.empty() && v.find(FBook.FailOn) != std::string::npos) failed = true;
        line += (i ? "|" : "") + v;
      }
      FBook.Log.push_back("  " + line);
    }
    if (failed) throw EDacError(FBook.ErrorMessage);
    FAffectedRows = iters;
    return iters;
  }

  // Takes the first Results entry, in key order, whose key begins the SQL. ResultColumns gives its
  // columns as 100-character strings (operator[] yields no columns if none are set). "NULL" cells
  // stay unset, and extra cells are dropped. Without a match, an empty cursor with one column X is
  // returned.
  std::unique_ptr<TDacCursor> Open(const TDacParams&, int) override {
    FBook.Log.push_back("OPEN " + FSql);
    for (const auto& [prefix, rows] : FBook.Results) {
      if (!StartsStr(prefix, FSql)) continue;
      std::vector<TDacFieldDef> defs;
      for (const auto& name : FBook.ResultColumns[prefix]) defs.push_back({name, ftString, 100, 0, false});
      auto cursor = std::make_unique<TDacMemCursor>(defs);
      for (const auto& row : rows) {
        auto& out = cursor->AddRow();
        for (size_t i = 0; i < row.size() && i < out.size(); ++i)
          if (row[i] != "NULL") out[i].SetText(row[i]);
      }
      return cursor;
    }
    return std::make_unique<TDacMemCursor>(std::vector<TDacFieldDef>{{"X", ftString, 1, 0, false}});
  }

private:
  TRecordedOracle& FBook;
  std::string FSql;
};

class TRecSession : public TDacSession {
public:
  explicit TRecSession(TRecordedOracle& book) : FBook(book) {}
  std::string ServerVersion() override { return "Oracle (recorded)"; }
  std::string CurrentSchema() override { return "SCOTT"; }
  // Starting twice throws. Commit and Rollback outside a transaction do nothing and log nothing.
  void StartTransaction() override {
    if (FIn) throw EDacError("A transaction is already active.");
    FIn = true;
    FBook.Log.push_back("START");
  }
  void Commit() override {
    if (!FIn) return;
    FIn = false;
    FBook.Log.push_back("COMMIT");
  }
  void Rollback() override {
    if (!FIn) return;
    FIn = false;
    FBook.Log.push_back("ROLLBACK");
  }
  bool InTransaction() const override { return FIn; }
  // Parts alternate with references into Names. For example, Parts {"V(", ",", ")"}, Refs {0,1}
  // and Names {"A","B"} give "V(:A,:B)".
  std::unique_ptr<TDacStatement> Prepare(const TDacParsedSql& sql) override {
    std::string named;
    for (size_t i = 0; i < sql.Parts.size(); ++i) {
      named += sql.Parts[i];
      if (i < sql.Refs.size()) named += ":" + sql.Names[static_cast<size_t>(sql.Refs[i])];
    }
    return std::make_unique<TRecStatement>(FBook, named);
  }
  int64_t ExecuteDirect(const std::string& sql) override {
    FBook.Log.push_back("DIRECT " + sql);
    return 0;
  }
  void ReadMetaData(const std::string&, const TStringList&, TDacMemCursor&) override {}

private:
  TRecordedOracle& FBook;
  bool FIn = false;
};

class TRecProvider : public TDacProvider {
public:
  explicit TRecProvider(TRecordedOracle& book) : FBook(book) {}
  std::string GetProviderName() const override { return "Oracle"; }
  std::unique_ptr<TDacSession> Connect(const TDacConnection&) const override {
    return std::make_unique<TRecSession>(FBook);
  }

private:
  TRecordedOracle& FBook;
};
}  // namespace

std::string TRecordedOracle::Text() const {
  std::string s;
  for (const auto& line : Log) s += line + "\n";
  return s;
}

// Function-local statics: the book lives for the whole process, and the lambda runs only on the
// first call. This registers the provider exactly once, holding a reference to that book.
TRecordedOracle& RecordedOracle() {
  static TRecordedOracle book;
  static bool installed = [] {
    RegisterDacProvider(std::make_unique<TRecProvider>(book));
    return true;
  }();
  (void)installed;
  return book;
}

std::unique_ptr<TDacConnection> ConnectRecordingOracle() {
  // Called for its side effect, so that the provider is registered before the connection looks up
  // "Oracle".
  RecordedOracle();
  auto c = std::make_unique<TDacConnection>();
  c->SetProviderName("Oracle");
  c->Connect();
  return c;
}
