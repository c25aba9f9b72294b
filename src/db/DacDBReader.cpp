/*
 * Reads rows from a database connection for the program, as text values per column. Open builds
 * the statement (for a "Table" source with no query text, select * from the table, qualified by
 * the provider's helper) and OpenText runs it, then records the column names and the row count,
 * and sizes the value buffers. Next copies the current record's fields as text into FValues and
 * FFilteredValues and only then moves the cursor, so GetValue always returns the row just passed.
 * A failure to run the SQL is logged, not raised; an inactive query then counts 0 rows.
 */
#include "db/DacDBReader.h"

#include "app/AppGlobals.h"
#include "app/Log.h"
#include "app/SysUtils.h"
#include "app/Utils.h"
#include "db/DBHelper.h"

namespace {
TLogger* Global() { return TLog::GetGlobalLogger(); }
const char* Flag(bool b) { return b ? "-1" : "0"; }
}  // namespace

TDacDBReader::TDacDBReader() {
  FQuery.SetUniDirectional(true);
  FQuery.SetFetchRows(50);
  FQuery.SetQueryRecCount(true);
  FScript.SetDataSet(&FQuery);
  // A script error goes to the debug log and the "cmdline" log; the error action is left as the
  // script set it.
  FScript.OnError = [](TDacScript&, const EDacError& error, const std::string& statement, TErrorAction&) {
    Global()->Debug("Script Error: " + statement + "\r\n" + error.Message());
    TLog::GetLogger("cmdline")->Error("Run sql error: " + statement + "\r\n" + error.Message());
  };
}

TDacDBReader::~TDacDBReader() = default;

void TDacDBReader::SetConnection(TDacConnection* connection) {
  FQuery.SetConnection(connection);
  FScript.SetConnection(connection);
  // With FetchAll off, rows come from the server in batches of FetchRows (50 unless SetReadBuffer
  // changes it).
  FQuery.SpecificOptions().SetValue("FetchAll", "False");
  FQuery.SetQueryRecCount(true);
  // With no connection the helper is chosen by an empty provider name; where FDBHelper is null,
  // names go unqualified and no limit is added.
  FDBHelper = NewDBHelper(connection ? connection->ProviderName() : std::string());
}

void TDacDBReader::SetReadBuffer(int rowsPerFetch) { FQuery.SetFetchRows(rowsPerFetch); }

int TDacDBReader::GetReadBuffer() { return FQuery.FetchRows(); }

void TDacDBReader::Open() {
  std::string sql = FSourceKind == "Table" && FQueryText.empty()
                        ? "select * from " + (FDBHelper ? FDBHelper->QualifiedName(FSchemaName, FTableName)
                                                        : FTableName)
                        : FQueryText;
  OpenText(sql);
}

void TDacDBReader::OpenText(const std::string& sql) {
  FQuery.Close();
  Global()->Debug("TDacDBReader.Open");
  Global()->Debug(sql);
  FRowIndex = 0;
  // Text containing "declare " in any case opens the query bidirectional; any other text opens it
  // unidirectional.
  bool uni = LowerCase(sql).find("declare ") == std::string::npos;
  FQuery.SetUniDirectional(uni);
  Global()->Debug(std::string("Query.UniDirectional: ") + Flag(uni));
  bool count = !FDBHelper || FDBHelper->CanCountRecords(FQuery.Connection(), sql);
  FQuery.SetQueryRecCount(count);
  Global()->Debug(std::string("Query.Options.QueryRecCount: ") + Flag(count));
  try {
    // Only text starting with "select" after leading blanks (any case) goes through the query;
    // anything else runs as a script.
    if (StartsText("select", TrimLeft(sql))) {
      Global()->Debug("TryQuery");
      FQuery.SetSQL(sql);
      FQuery.Open();
    } else {
      Global()->Debug("Script.Execute");
      FScript.SetSQL(sql);
      FScript.Execute();
    }
  } catch (const std::exception& e) {
    Global()->Debug("Query Error: " + sql + "\r\n" + e.what());
    TLog::GetLogger("cmdline")->Error("Run sql error: " + sql + "\r\n" + e.what());
  }
  // Names already held, for example from an earlier open not followed by Close, are kept as they
  // are.
  if (FColumnNames.Empty() && FQuery.Active())
    for (int i = 0; i < FQuery.FieldCount(); ++i) FColumnNames.Add(FQuery.Fields(i).FieldName());
  FRowCount = CalcRecordCount();
  FValues.assign(static_cast<size_t>(FQuery.FieldCount()), std::string());
  FFilteredValues = FValues;
}

void TDacDBReader::OpenFirst(int rowCount) {
  if (FSourceKind == "Query") {
    Open();
    return;
  }
  Global()->Debug("TDacDBReader.OpenFirst");
  std::string sql = "select * from " + (FDBHelper ? FDBHelper->QualifiedName(FSchemaName, FTableName) : FTableName);
  OpenText(FDBHelper ? FDBHelper->LimitSelect(sql, rowCount) : sql);
}

int TDacDBReader::CalcRecordCount() {
  if (!FQuery.Active()) return 0;
  // RecordCount may throw; the count then comes from a count(1) over the query text as a subquery,
  // and is -1 when that also fails.
  if (FQuery.QueryRecCount()) {
    try {
      return FQuery.RecordCount();
    } catch (const std::exception&) {
      // Counted by a query of its own below.
    }
  }
  try {
    TDacQuery count(FQuery.Connection());
    count.SetParamCheck(false);
    count.SetSQL("select count(1) from (" + FQuery.SQL() + ") a");
    count.Open();
    return count.Fields(0).AsInteger();
  } catch (const std::exception& e) {
    Global()->Debug(std::string("count query error: ") + e.what());
    return -1;
  }
}

void TDacDBReader::GotoIndex(int rowIndex) {
  Global()->Debug("TDacDBReader.GotoIndex, param index: " + IntToStr(rowIndex) + ", self index: " +
                  IntToStr(FRowIndex) + ", RecNo: " + IntToStr(FQuery.RecNo()));
  // A positive index moves forward by Next until FRowIndex reaches it or the rows end: from 0 to 3
  // it calls Next three times. An index of 0 or below does not move the cursor; it only checks
  // that rows remain.
  if (rowIndex > 0) {
    while (FRowIndex < rowIndex && HasNext()) Next();
    return;
  }
  if (!FQuery.Active()) throw Exception("Query is not active");
  if (FQuery.Eof()) throw Exception("Query is end");
  FRowIndex = 0;
}

bool TDacDBReader::HasNext() { return FQuery.Active() && !FQuery.Eof(); }

std::string TDacDBReader::FieldText(int index) const {
  const TDacField& f = FQuery.Fields(index);
  if (f.IsNull()) return {};
  TFieldType t = f.DataType();
  try {
    // Binary fields come back as hex text. If a conversion throws, the field's raw value text is
    // returned instead.
    if (t == ftBytes || t == ftVarBytes) return TextToHex(f.AsBytes());
    if (UseStandardDateTimeText() && (t == ftDate || t == ftTime || t == ftDateTime || t == ftTimeStamp))
      return DacDateTimeText(f.AsDateTime(), t);
    return f.AsString();
  } catch (const std::exception& e) {
    Global()->Debug(std::string("TDacDBReader.ConvertFieldToWide: ") + e.what());
    return f.Value().AsText();
  }
}

void TDacDBReader::Next() {
  for (int i = 0; i < FQuery.FieldCount(); ++i) {
    FValues[static_cast<size_t>(i)] = FieldText(i);
    FFilteredValues[static_cast<size_t>(i)] = FValues[static_cast<size_t>(i)];
  }
  FQuery.Next();
  ++FRowIndex;
}

std::string TDacDBReader::GetColumnName(int columnIndex) { return FQuery.Fields(columnIndex).FieldName(); }

std::string TDacDBReader::GetValue(int columnIndex) { return FValues.at(static_cast<size_t>(columnIndex)); }

std::string TDacDBReader::FilteredValue(int columnIndex) {
  return FFilteredValues.at(static_cast<size_t>(columnIndex));
}

// Clearing the names lets the next OpenText fill them from the new query's fields.
void TDacDBReader::Close() {
  FColumnNames.Clear();
  FQuery.Close();
  FRowCount = 0;
}
